#pragma once
// The commands of trellion-cli. Each returns its exit code (TCliExit) and prints its results on
// standard output, its messages on standard error. Main thread.

#include "CliOptions.h"

class TCliRunner;

int RunDefaults(const TCliOptions& AOptions);
int RunInfo(TCliRunner& ARunner, const TCliOptions& AOptions);
int RunWatch(TCliRunner& ARunner, const TCliOptions& AOptions);
int RunRead(TCliRunner& ARunner, const TCliOptions& AOptions);
int RunDiff(TCliRunner& ARunner, const TCliOptions& AOptions);
int RunWrite(TCliRunner& ARunner, const TCliOptions& AOptions);
int RunTest(TCliRunner& ARunner, const TCliOptions& AOptions);
int RunFirmware(TCliRunner& ARunner, const TCliOptions& AOptions);
int RunRecord(TCliRunner& ARunner, const TCliOptions& AOptions);
int RunRestore(TCliRunner& ARunner, const TCliOptions& AOptions);
int RunBackups(const TCliOptions& AOptions);

// Checks what a command needs before any connection: a readable configuration file for diff,
// write and restore, a readable firmware file. ceOk, or ceUsage with the message printed.
int CheckCommandFiles(const TCliOptions& AOptions);
