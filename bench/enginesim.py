# SPDX-License-Identifier: GPL-3.0-or-later
"""A small, deterministic engine and vehicle simulation for generated logs.

A drive repeats idle, pulls through the gears, a cruise and a deceleration, so channels rise,
fall and hold as in a real log. The same seed always gives the same values.
"""

import math
import random

# Gear ratios (overall, engine rpm per km/h) for gears 1 to 5.
RPM_PER_KMH = [0.0, 120.0, 72.0, 50.0, 39.0, 31.0]
# How fast rpm climbs at full throttle in each gear, rpm per second.
CLIMB = [0.0, 2400.0, 1500.0, 1000.0, 700.0, 500.0]
SHIFT_RPM = 6800.0
IDLE_RPM = 850.0


class Engine:
    """One sample per step(); every channel is an attribute after the step."""

    def __init__(self, seed, dt):
        self.rng = random.Random(seed)
        self.dt = dt
        self.t = 0.0
        self.rpm = IDLE_RPM
        self.tps = 0.0
        self.speed = 0.0
        self.gear = 0
        self.boost = -0.6  # bar against the air around
        self.ect = 62.0
        self.iat = 24.0
        self.oilt = 55.0
        self.egt = 320.0
        self.ltft = 2.3
        self.stft = 0.0
        self.baro = 101.3
        self.knock = 0.0
        self.battery = 14.1
        self._plan = []
        self._phase = None
        self._left = 0.0
        self._shift = 0.0

    def _next_phase(self):
        if not self._plan:
            r = self.rng
            self._plan = [
                ("idle", r.uniform(4.0, 12.0)),
                ("pull", 0.0),
                ("cruise", r.uniform(10.0, 30.0)),
                ("decel", r.uniform(6.0, 10.0)),
                ("idle", r.uniform(3.0, 8.0)),
                ("pull", 0.0),
                ("decel", r.uniform(5.0, 9.0)),
            ]
        self._phase, self._left = self._plan.pop(0)
        if self._phase == "pull":
            # From a roll, the lowest gear that keeps the engine below 4500 rpm.
            self.gear = 1
            while self.gear < 3 and self.speed * RPM_PER_KMH[self.gear] > 4500.0:
                self.gear += 1
            self.rpm = max(self.speed * RPM_PER_KMH[self.gear], 1500.0)
            self._top_gear = self.rng.choice([3, 4, 5])
        elif self._phase == "cruise":
            # Up into top gear at the speed reached, then ease off to the cruise.
            self.gear = 5
            self.rpm = max(self.speed * RPM_PER_KMH[5], 1500.0)
            self._cruise_rpm = self.rng.uniform(2200.0, 3000.0)
        elif self._phase == "idle":
            self.gear = 0

    def step(self):
        dt = self.dt
        r = self.rng
        if self._phase is None or (self._phase != "pull" and self._left <= 0.0):
            self._next_phase()
        self._left -= dt
        phase = self._phase
        if phase == "idle":
            self.tps += (1.2 - self.tps) * 0.2
            self.rpm += (IDLE_RPM - self.rpm) * 0.05 + r.gauss(0.0, 6.0)
            self.speed = max(0.0, self.speed - 8.0 * dt)
        elif phase == "pull":
            if self._shift > 0.0:
                self._shift -= dt
                self.tps += (0.0 - self.tps) * 0.5
            else:
                self.tps += (100.0 - self.tps) * 0.3
                self.rpm += CLIMB[self.gear] * dt * (0.6 + 0.4 * min(self.boost + 0.6, 1.6) / 1.6)
                if self.rpm >= SHIFT_RPM:
                    if self.gear >= self._top_gear:
                        self._left = 0.0
                        self._next_phase()
                    else:
                        self.rpm *= RPM_PER_KMH[self.gear + 1] / RPM_PER_KMH[self.gear]
                        self.gear += 1
                        self._shift = 0.3
            # From a standstill the clutch slips until the wheels catch up.
            self.speed = min(self.rpm / RPM_PER_KMH[max(self.gear, 1)], self.speed + 25.0 * dt)
        elif phase == "cruise":
            self.tps += (17.0 + 2.0 * math.sin(self.t * 0.3) - self.tps) * 0.1
            self.rpm += (self._cruise_rpm - self.rpm) * 0.004 * (dt / 0.01) + r.gauss(0.0, 3.0)
            self.speed = self.rpm / RPM_PER_KMH[5]
        else:  # decel: off throttle in gear, then the clutch goes down near idle
            self.tps += (0.0 - self.tps) * 0.4
            if self.gear > 0:
                self.rpm -= 450.0 * dt
                if self.rpm < 1100.0:
                    self.gear = 0
                else:
                    self.speed = self.rpm / RPM_PER_KMH[self.gear]
            else:
                self.rpm += (IDLE_RPM - self.rpm) * 0.05
                self.speed = max(0.0, self.speed - 10.0 * dt)
        self.rpm = max(self.rpm, 600.0)

        load = self.tps / 100.0
        target_boost = -0.6 + 0.6 * load
        if load > 0.8 and self.rpm > 2500.0:
            target_boost += min((self.rpm - 2500.0) / 2500.0, 1.0) * 1.3
        self.boost += (target_boost - self.boost) * 0.04
        self.map = self.baro + self.boost * 100.0
        open_loop = load > 0.8
        self.afr = 11.8 if open_loop else 14.7
        if open_loop:
            self.stft = 0.0
        else:
            self.stft += (r.gauss(0.0, 1.5) - self.stft) * 0.1
        self.afr *= 1.0 - self.stft / 100.0 * 0.3
        self.afr += r.gauss(0.0, 0.03)
        self.lam = self.afr / 14.7
        self.ign = 12.0 + 20.0 * min(self.rpm, 4000.0) / 4000.0 - max(self.boost, 0.0) * 8.0
        if phase == "idle":
            self.ign = 12.0 + (self.rpm - IDLE_RPM) * 0.02
        self.ign = min(max(self.ign, 5.0), 38.0)
        self.injpw = 0.9 + self.map / 100.0 * 3.2 * (14.7 / self.afr)
        self.injduty = min(self.injpw / (120000.0 / self.rpm) * 100.0, 99.0)
        heat = load * (self.rpm / 6000.0)
        self.ect += ((88.0 + 6.0 * heat) - self.ect) * 0.00008 * (dt / 0.01)
        self.oilt += ((96.0 + 14.0 * heat) - self.oilt) * 0.00004 * (dt / 0.01)
        self.iat += ((24.0 + max(self.boost, 0.0) * 16.0) - self.iat) * 0.003
        self.egt += ((330.0 + 560.0 * heat + 80.0 * load) - self.egt) * 0.02
        self.oilp = 140.0 + self.rpm * 0.075 - (self.oilt - 90.0) * 0.8
        self.fuelp = 300.0 + max(self.boost, 0.0) * 100.0
        if open_loop and self.rpm > 5000.0 and r.random() < 0.02:
            self.knock = r.uniform(0.5, 3.0)
        else:
            self.knock *= 0.9
        self.battery += (14.1 - self.battery) * 0.05 + r.gauss(0.0, 0.01)
        self.maf = self.rpm * self.map / 100.0 * 0.016
        self.ve = 60.0 + 35.0 * math.sin(min(self.rpm, 7000.0) / 7000.0 * math.pi * 0.9)
        self.cam = 40.0 * min(max(self.rpm - 1500.0, 0.0) / 3500.0, 1.0)
        self.wgduty = max(0.0, min(95.0, (target_boost - self.boost) * 120.0 + 30.0 * load))
        self.load = self.map / self.baro * 100.0
        self.t += dt
