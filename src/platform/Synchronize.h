#pragma once
// Blocking calls from worker threads into the user-interface (main) thread.
//
// A worker calls Synchronize(f) and blocks until the main thread runs f inside
// CheckSynchronize(). A call made on the main thread itself runs f at once. The main thread is
// the thread that loaded this library unless SetMainThread() says otherwise.
// An exception escaping a synchronised call is caught and dropped: it must neither unwind into
// the waiting worker nor stop the main thread's loop.

#include <functional>

void Synchronize(const std::function<void()>& AProc);
// Runs the synchronised calls pending when it is entered, in order; a call may itself call
// CheckSynchronize. Main thread only: elsewhere it runs nothing and returns false. True when at
// least one call ran.
bool CheckSynchronize();
// Called (from the worker) whenever a call is queued, so that the main thread's event loop can
// wake up and call CheckSynchronize(). An empty function removes the hook.
void SetWakeMainThread(std::function<void()> AWake);
// Declares the calling thread the main thread.
void SetMainThread();
bool IsMainThread();
