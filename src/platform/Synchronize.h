#pragma once
// Blocking calls from worker threads into the user-interface (main) thread.
//
// A worker calls Synchronize(f) and blocks until the main thread runs f inside
// CheckSynchronize(). A call made on the main thread itself runs f at once. The main thread is
// the thread that loaded this library unless SetMainThread() says otherwise.

#include <functional>

void Synchronize(const std::function<void()>& AProc);
// Runs every pending synchronised call; main thread only. True when at least one ran.
bool CheckSynchronize();
// Called (from the worker) whenever a call is queued, so that the main thread's event loop can
// wake up and call CheckSynchronize(). An empty function removes the hook.
void SetWakeMainThread(std::function<void()> AWake);
// Declares the calling thread the main thread.
void SetMainThread();
bool IsMainThread();
