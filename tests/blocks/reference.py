#!/usr/bin/python3
# Prints the reference numbers that the block tests hold as constants.
# Run it by hand with Debian's python3 (python3-scipy, python3-numpy) and
# paste what it prints; the tests never run it.
#
# The continuous transfer functions are discretised by the backward
# difference s = (1 - 1/z) / dt, the scheme the blocks use, and stepped with
# scipy.signal.dlsim from a zero state.
import numpy as np
from scipy import signal


def step(num, den, dt, x, n):
    dnum, dden, _ = signal.cont2discrete((num, den), dt, method="backward_diff")
    _, y = signal.dlsim((dnum.ravel(), dden, dt), np.full(n, x))
    return y.ravel()


def row(values):
    return "{" + ", ".join("%.9g" % v for v in values) + "}"


# Second-order lag 1 / (T^2 s^2 + 2 zeta T s + 1).
print("// second-order lag: T, damping, dt, step responses to x = 1")
for t, zeta, dt in [(10.0, 0.5, 1.0), (3.0, 0.3, 1.0), (5.0, 0.8, 0.5)]:
    print("{%g, %g, %g, %s}," % (t, zeta, dt, row(step([1.0], [t * t, 2 * zeta * t, 1.0], dt, 1.0, 12))))

# The controllers' velocity forms summed up: K (1 + 1/(Ti s) + Ti Td s / (Ti Td s / 8 + 1)),
# a PID whose derivative is filtered with a time constant of Ti Td / 8.
print("// controller: K, Ti, Td, dt, x, step responses")
for k, ti, td, dt, x, n in [(2.0, 10.0, 0.5, 1.0, 1.0, 12), (1.0, 4.0, 0.0, 1.0, 0.5, 8),
                            (0.5, 20.0, 2.0, 0.5, 2.0, 12), (-1.5, 6.0, 1.0, 2.0, 1.0, 10)]:
    tf = ti * td / 8.0
    num = np.polyadd(np.polyadd(np.polymul([ti, 0.0], [tf, 1.0]), [tf, 1.0]), [ti * ti * td, 0.0, 0.0])
    den = np.polymul([ti, 0.0], [tf, 1.0])
    num = k * np.trim_zeros(num, "f")
    den = np.trim_zeros(den, "f")
    print("{%g, %g, %g, %g, %g, %s}," % (k, ti, td, dt, x, row(step(num, den, dt, x, n))))

# Linear interpolation between the points of a time program.
print("// time program: numpy.interp")
for times, values, at in [([0, 10, 20], [0, 100, 50], range(1, 21)),
                          ([0.0, 1.5, 4.0], [20.0, 35.0, 5.0], [0.25 * i for i in range(1, 17)])]:
    print(row(times), row(values), row(at), row(np.interp(at, times, values)))
