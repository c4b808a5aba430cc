#pragma once
// One update run of the program, timed from outside: when the click went out
// and when the device got the request, the first start command and the last
// byte.
class UpdateSession;

// Moments of one update run (bench::NowSeconds).
struct UpdateMoments {
  double click = 0;       // the update button was clicked
  double request = 0;     // the identification request reached the device
  double firstStart = 0;  // the first start command reached the device
  double lastByte = 0;    // the device held every byte of the run
};

// Clicks the update button of the session's program, a moment after it has
// shown the device as attached (as a person does), and waits until the
// device holds `wireBytes` after the identification request.
bool TimeUpdate(UpdateSession& session, unsigned long long wireBytes, UpdateMoments& moments);
