#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds zelvan-cli, the simulator and the command-line tests with
# ThreadSanitizer into build-tsan/ (or ZELVAN_TSAN_BUILD) and runs the tests
# that serve several devices on threads at once. Any report fails the run:
# the tool then exits with 66 and prints the report, which no test expects.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELVAN_TSAN_BUILD:-"$root/build-tsan"}
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_TSAN=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target zelvan-cli tst_cli tst_cli_audit tst_cli_outputs tst_cli_trial tst_cli_station

# Reports from inside Qt's uninstrumented libraries are theirs to answer for;
# every report with a frame of ours fails.
# The tests start zelvan-cli from a process that runs the simulated devices on
# threads; the child only execs.
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:die_after_fork=0:suppressions=$root/tests/tsan.supp"
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
run() {
    echo "== $*"
    "$@" || status=1
}
run tests/cli/tst_cli writeToSeveralDevices writeFromStandardInputToSeveralDevices infoOfSeveralDevices
run tests/cli/tst_cli_audit diffOfSeveralDevices writeReportsEachDeviceAsJson
# ThreadSanitizer runs a signal's handler only when the thread next enters its
# runtime, so the tests that stop several devices mid-write by a signal do not
# hold their timing under it; they run in the other builds.
run tests/cli/tst_cli_outputs summaryThatCannotBeWritten
run tests/cli/tst_cli_trial threeDevicesAtOnce
run tests/cli/tst_cli_station devicesOneAfterAnotherAndTogether failingDeviceAmongOthers
exit $status
