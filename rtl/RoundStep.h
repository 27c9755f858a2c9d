#pragma once

// The round step, 1, 2 or 5 × 10^k, at least span / most: how wide a histogram's bin or how
// far apart an axis's ticks are, so that at most about `most` of them cover `span`.
long double RoundStep(long double span, long double most);
