#pragma once
// The output controls that act on the items at once (before any write): forced heating on/off,
// the output function, full power, and the output test, which goes to the regulator at once.
// Outputs are numbered 1..4 (triac 1, triac 2, relay 1, relay 2); other numbers do nothing.
// User-interface thread.

class TDataItemList;

// On: the energy limit becomes 500 Wh. Off: the limit and the output's full-power item become 0.
void SetTandel(TDataItemList& AList, int AOutput, bool AOn);
// 0 relay switching, 1 continuous regulation.
void SetFunction(TDataItemList& AList, int AOutput, int AFunction);
void SetFullPower(TDataItemList& AList, int AOutput, bool AOn);
// Sends the test value at once (0 when the test button is down, else 1) and makes the next value
// read from the regulator show even when unchanged. Returns the value sent, -1 for no output.
int ToggleOutputTest(TDataItemList& AList, int AOutput, bool AButtonDown);
