#pragma once
// TProject links the item list to its communication thread. Attaching a thread adds three
// collections of the project's own to it; detaching deletes them again, or, when no listed
// project uses the thread any more, stops and frees the thread through the thread registry.
//
// The process-wide project list only answers "does a project use this thread?"; it does not own
// its projects (a project leaves it when freed).
//
// Threads: user-interface thread only (detaching may wait for a thread to stop, running
// synchronised calls meanwhile).

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TComThread;
class TProject;
class TProjectList;

enum TProjectEventType : int { prThreadChanged = 0 };

using TProjectEvent = std::function<void(TProject* ASender, TProjectEventType AType)>;

class TProject {
public:
    // Takes a new identity, no thread yet. A parent list (none in the program) lists the project
    // so that it counts as a user of its thread.
    explicit TProject(TProjectList* AParent = nullptr);
    // Detaches the thread (see SetComThread) and leaves the parent list.
    ~TProject();
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;

    TComThread* ComThread() const { return FComThread; }
    // Detaches the current thread and attaches AValue (none allowed), adding a buffered-read,
    // a read and a write collection to it; raises OnUpdate(prThreadChanged). Nothing for the
    // thread already attached.
    void SetComThread(TComThread* AValue);

    const std::string& ChartCollectionID() const { return FChartCollectionID; }
    const std::string& TableCollectionID() const { return FTableCollectionID; }
    const std::string& WriteCollectionID() const { return FWriteCollectionID; }
    const std::string& ID() const { return FID; }
    TProjectList* Parent() const { return FParent; }

    TProjectEvent OnUpdate;

private:
    friend class TProjectList;

    // Removes the project's collections from AThread, or frees AThread when nobody uses it.
    void ReleaseThread(TComThread* AThread);

    TProjectList* FParent = nullptr;
    std::string FID;
    TComThread* FComThread = nullptr;
    std::string FChartCollectionID;
    std::string FTableCollectionID;
    std::string FWriteCollectionID;
};

class TProjectList {
public:
    TProjectList() = default;
    // Listed projects forget their parent.
    ~TProjectList();
    TProjectList(const TProjectList&) = delete;
    TProjectList& operator=(const TProjectList&) = delete;

    // Lists AProject (not owned) once; Remove forgets it.
    void Add(TProject* AProject);
    void Remove(TProject* AProject);
    int Count() const { return static_cast<int>(FProjects.size()); }
    TProject* Item(int AIndex) const;
    // True when a listed project has AThread attached.
    bool UsesThread(const TComThread* AThread) const;

private:
    std::vector<TProject*> FProjects;
};

// The process-wide project list, created on first use.
TProjectList& ProjectList();
// True while the process-wide list exists; a project freed after it must not consult it.
bool ProjectListExists();
// Ends the process-wide list (at program end, user-interface thread): its projects forget it,
// and the thread registry is emptied, stopping and freeing every thread still registered.
void FreeProjectList();
