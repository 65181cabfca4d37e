#pragma once

// The time limit of a test's read of a sound file: a day, which no such read takes however busy
// the machine. Only a read that never ends (a reader that hangs, a file of a share that does not
// answer) is given a short one.
constexpr int soundReadMs = 24 * 3600 * 1000;
