#!/usr/bin/env python3
# The loops of bench/script_bench.cpp in CPython, for comparison: nanoseconds per iteration.

import time

N = 1000000


class O:
    pass


def arithmetic():
    s = 0
    arr = [0] * 10
    o = O()
    o.x = 0
    i = 0
    while i < N:
        s = s + i * 2 % 7
        arr[i % 10] = arr[i % 10] + 1
        o.x = o.x + 1
        i = i + 1
    return s


class P:
    def __init__(self):
        self.v = 0

    def add(self, n):
        self.v = self.v + n
        return self.v


def method_calls():
    p = P()
    i = 0
    while i < N:
        p.add(i)
        i = i + 1
    return p.v


def best_of_five(loop):
    best = None
    for _ in range(5):
        start = time.perf_counter()
        loop()
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


for name, loop in (("arithmetic, array and property loop", arithmetic),
                   ("method-call loop", method_calls)):
    print(f"{name}: {best_of_five(loop) / N * 1e9:.1f} ns per iteration")
