#!/usr/bin/env python3
"""Reference values for test_vornmath.cpp, computed independently of the C++ code.

Python 3 standard library only:
- Student's t two-tailed probability from the regularized incomplete beta function,
  P(|T| >= t) = I_{n/(n+t^2)}(n/2, 1/2), by its continued fraction (Lentz), not by the
  closed-form series the unit uses;
- the bisection for the inverse repeated step by step over that probability;
- one-way analysis of variance in exact rational arithmetic (fractions) from deviations
  about the group means, not from raw sums of squares.
"""
from fractions import Fraction
import math


def betacf(a, b, x):
    tiny = 1e-300
    qab, qap, qam = a + b, a + 1.0, a - 1.0
    c, d = 1.0, 1.0 - qab * x / qap
    d = 1.0 / (d if abs(d) > tiny else tiny)
    h = d
    for m in range(1, 10000):
        m2 = 2 * m
        aa = m * (b - m) * x / ((qam + m2) * (a + m2))
        d = 1.0 + aa * d
        d = 1.0 / (d if abs(d) > tiny else tiny)
        c = 1.0 + aa / c
        c = c if abs(c) > tiny else tiny
        h *= d * c
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2))
        d = 1.0 + aa * d
        d = 1.0 / (d if abs(d) > tiny else tiny)
        c = 1.0 + aa / c
        c = c if abs(c) > tiny else tiny
        delta = d * c
        h *= delta
        if abs(delta - 1.0) < 1e-16:
            return h
    raise RuntimeError("no convergence")


def betai(a, b, x):
    if x <= 0.0:
        return 0.0
    if x >= 1.0:
        return 1.0
    bt = math.exp(math.lgamma(a + b) - math.lgamma(a) - math.lgamma(b) + a * math.log(x) + b * math.log1p(-x))
    if x < (a + 1.0) / (a + b + 2.0):
        return bt * betacf(a, b, x) / a
    return 1.0 - bt * betacf(b, a, 1.0 - x) / b


def t_two_tailed(t, n):
    return betai(n / 2.0, 0.5, n / (n + t * t))


def inverse_by_bisection(p, n):
    v, step, t = 0.5, 0.5, 0.0
    while step > 1e-6:
        t = 1.0 / v - 1.0
        prob = t_two_tailed(t, n)
        step /= 2.0
        v = v + step if p >= prob else v - step
    return t


def anova(groups):
    groups = [[Fraction(x) for x in g] for g in groups]
    values = [x for g in groups for x in g]
    grand = sum(values) / len(values)
    means = [sum(g) / len(g) for g in groups]
    ss_within = sum((x - m) ** 2 for g, m in zip(groups, means) for x in g)
    ss_between = sum(len(g) * (m - grand) ** 2 for g, m in zip(groups, means))
    ss_total = sum((x - grand) ** 2 for x in values)
    dfb, dfw = len(groups) - 1, len(values) - len(groups)
    return ss_total, ss_between, ss_within, dfb, dfw, ss_between / dfb, ss_within / dfw


if __name__ == "__main__":
    for t, n in [(2.0, 5), (1.5, 10), (0.7, 3), (3.0, 4), (2.5, 28), (-1.2, 7), (4.0, 2), (0.3, 1), (10.0, 30)]:
        print(f"P({t}, {n}) = {t_two_tailed(t, n):.17g}")
    for p, n in [(0.05, 10), (0.05, 1), (0.025483, 28), (0.01, 5), (0.1, 3)]:
        print(f"InverseStudentT({p}, {n}) = {inverse_by_bisection(p, n):.17g}")
    data_sets = [
        [[1, 2, 3], [4, 5, 6]],
        [[410, 425, 398], [380, 372, 391, 385], [402, 415], [395, 388, 400]],
        [["2.5", "3.25", "4.75", "3.5"], ["5.25", "6.75", "6"], ["1", "2"]],
    ]
    for groups in data_sets:
        print(groups, [f"{float(x):.17g}" if isinstance(x, Fraction) else x for x in anova(groups)])
