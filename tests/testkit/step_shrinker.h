// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "use_step.h"

#include <functional>

// The shortest sequence found that still fails: whole chunks of steps are
// left out while the failure stays, the chunks halving down to single
// steps (delta debugging). `fails` replays a candidate from a fresh start.
// Stops improving once `budgetMs` have passed.
UseSteps shrinkSteps(const UseSteps &failing, const std::function<bool(const UseSteps &)> &fails, qint64 budgetMs);
