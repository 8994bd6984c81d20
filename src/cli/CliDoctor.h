#pragma once
// trellion-cli doctor: the connection doctor's findings as text or one JSON object.

#include "CliOptions.h"

class TCliRunner;

// Runs even when the driver does not load (that is then the first finding); ceDevice when a
// check failed, ceUsage for an unusable settings file.
int RunDoctorCommand(TCliRunner& ARunner, const TCliOptions& AOptions);
