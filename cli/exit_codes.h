#pragma once

// What zelvan-cli's exit status tells a script.
enum ExitCode : int {
    ExitOk = 0,
    ExitDeviceFailure = 1,    // the port did not open, the device did not answer, or a transfer failed
    ExitUsage = 2,            // the command line is wrong
    ExitInvalidFile = 3,      // the configuration file does not validate; nothing was sent
    ExitVerifyMismatch = 4,   // the device acknowledged the write but holds something else
    ExitNotConfirmed = 5,     // reset without --yes; nothing was sent
    ExitFileError = 6,        // a local file could not be read or written
    // Ended by SIGINT, SIGTERM or SIGHUP: 128 + the signal's number (130, 143,
    // 129), as a shell reports it. The port was closed and its lock released;
    // an interrupted write may have left a partial configuration in the device.
    ExitInterrupted = 128,
};
