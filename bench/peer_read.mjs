// SPDX-License-Identifier: GPL-3.0-or-later
// node peer_read.mjs polars|duckdb LOG: reads LOG with a peer CSV reader and prints its
// in-process time in seconds, as pelorix-bench import prints ours.
import { createRequire } from 'node:module';
import { performance } from 'node:perf_hooks';

const require = createRequire(process.env.PEERS_DIR + '/');
const [which, log] = process.argv.slice(2);
let seconds;
if (which === 'polars') {
    const pl = require('nodejs-polars');
    const start = performance.now();
    const df = pl.readCSV(log);
    seconds = (performance.now() - start) / 1000;
    if (df.height < 1) throw new Error('no rows');
} else if (which === 'duckdb') {
    const { DuckDBInstance } = require('@duckdb/node-api');
    const instance = await DuckDBInstance.create(':memory:');
    const connection = await instance.connect();
    const start = performance.now();
    await connection.run(`CREATE TABLE t AS SELECT * FROM read_csv('${log.replaceAll("'", "''")}')`);
    seconds = (performance.now() - start) / 1000;
} else {
    throw new Error('usage: peer_read.mjs polars|duckdb LOG');
}
console.log(seconds.toFixed(3));
