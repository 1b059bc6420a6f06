// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/orderedpool.h"

#include <QTest>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace pelorix;

namespace {

struct Square : PoolJob {
    int block = 0;
    int in = 0;
    long long out = 0;
    std::thread::id ranOn;
};

} // namespace

class TestOrderedPool : public QObject {
    Q_OBJECT

private slots:
    void resultsInOrder_data();
    void resultsInOrder();
    void failureComesBackAtItsJob();
    void blocksComeBackInOrder_data() { resultsInOrder_data(); }
    void blocksComeBackInOrder();
};

void TestOrderedPool::resultsInOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("on the caller's thread") << 0;
    QTest::newRow("one worker") << 1;
    QTest::newRow("five workers") << 5;
}

// Jobs of uneven length, taken as the import and the report take them: a few in flight,
// the oldest waited for, the next submitted.
void TestOrderedPool::resultsInOrder()
{
    QFETCH(int, threads);
    constexpr int count = 300;
    constexpr std::size_t inFlight = 7;
    std::vector<std::unique_ptr<Square>> jobs(inFlight);
    for (auto& job : jobs) {
        job = std::make_unique<Square>();
    }
    OrderedPool<Square> pool(threads, [] {
        return [](Square& job) {
            // Uneven work, so that later jobs often finish first.
            std::this_thread::sleep_for(std::chrono::microseconds((job.in * 7919) % 300));
            job.out = (long long)job.in * job.in;
            job.ranOn = std::this_thread::get_id();
        };
    });
    int submitted = 0;
    auto submitNext = [&] {
        if (submitted < count) {
            Square& job = *jobs[std::size_t(submitted) % inFlight];
            job.in = submitted++;
            job.done = false;
            pool.submit(job);
        }
    };
    for (std::size_t i = 0; i < inFlight; ++i) {
        submitNext();
    }
    for (int i = 0; i < count; ++i) {
        Square& job = *jobs[std::size_t(i) % inFlight];
        pool.wait(job);
        QCOMPARE(job.in, i);
        QCOMPARE(job.out, (long long)i * i);
        QCOMPARE(job.ranOn == std::this_thread::get_id(), threads == 0);
        submitNext();
    }
}

void TestOrderedPool::failureComesBackAtItsJob()
{
    std::vector<Square> jobs(20);
    {
        OrderedPool<Square> pool(3, [] {
            return [](Square& job) {
                if (job.in == 4) {
                    throw std::runtime_error("block 4");
                }
                job.out = job.in;
            };
        });
        for (int i = 0; i < 20; ++i) {
            jobs[std::size_t(i)].in = i;
            pool.submit(jobs[std::size_t(i)]);
        }
        for (int i = 0; i < 4; ++i) {
            pool.wait(jobs[std::size_t(i)]);
            QCOMPARE(jobs[std::size_t(i)].out, (long long)i);
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pool.wait(jobs[4]));
        // Leaving with jobs still queued neither hangs nor runs them after the pool is gone.
    }
    QVERIFY(usableProcessors() >= 1);
}

// The report's and the save's pipeline: every block once, in order, on the caller's thread;
// what take throws ends the work there, with no block taken after it.
void TestOrderedPool::blocksComeBackInOrder()
{
    QFETCH(int, threads);
    auto square = [] {
        return [](Square& job) {
            std::this_thread::sleep_for(std::chrono::microseconds((job.block * 7919) % 300));
            job.out = (long long)job.block * job.block;
        };
    };
    std::vector<long long> taken;
    runBlocksInOrder<Square>(threads, 200, square, [&](Square& job) {
        QCOMPARE(job.out, (long long)job.block * job.block);
        taken.push_back(job.block);
    });
    QCOMPARE(taken.size(), std::size_t(200));
    for (std::size_t i = 0; i < taken.size(); ++i) {
        QCOMPARE(taken[i], (long long)i);
    }

    int last = -1;
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error, runBlocksInOrder<Square>(threads, 200, square, [&](Square& job) {
            last = job.block;
            if (job.block == 7) {
                throw std::runtime_error("stop");
            }
        }));
    QCOMPARE(last, 7);
}

QTEST_GUILESS_MAIN(TestOrderedPool)
#include "tst_orderedpool.moc"
