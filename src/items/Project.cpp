/*
 * Ties each project to a communication thread and keeps a non-owning list that answers whether any
 * project still uses a thread. Attaching creates three collections on the thread and stores their
 * IDs. Detaching deletes those collections if another listed project still uses the thread;
 * otherwise it passes the thread to the registry. Projects join their parent list when constructed
 * and leave it when destroyed. The process-wide list is created on demand and freed by
 * FreeProjectList, which also empties the thread registry.
 */
#include "Project.h"

#include <algorithm>

#include "ComThread.h"
#include "ComThreads.h"
#include "Guid.h"

// The ID is taken once here and never changes; a null parent leaves the project unlisted.
TProject::TProject(TProjectList* AParent) : FParent(AParent), FID(NewID()) {
    if (FParent)
        FParent->Add(this);
}

TProject::~TProject() {
    // Nobody listens to a project that is going.
    OnUpdate = nullptr;
    // OnUpdate is already cleared, so detaching raises no event from a project being destroyed.
    SetComThread(nullptr);
    if (FParent)
        FParent->Remove(this);
}

void TProject::SetComThread(TComThread* AValue) {
    // Re-attaching the same thread neither recreates the collections nor raises OnUpdate.
    if (AValue == FComThread)
        return;
    if (TComThread* old = FComThread) {
        // Dropped first, so that this project no longer counts as a user of it.
        FComThread = nullptr;
        ReleaseThread(old);
        // The IDs are emptied so the accessors return empty strings while no thread is attached,
        // including when AValue is null.
        FChartCollectionID.clear();
        FTableCollectionID.clear();
        FWriteCollectionID.clear();
    }
    FComThread = AValue;
    if (FComThread) {
        // Each ID is read back from the collection just added; ReleaseThread later finds the
        // collections by these IDs.
        FChartCollectionID = FComThread->ReadCollectionID(FComThread->ReadCollectionAdd(cmBufferedRead));
        FTableCollectionID = FComThread->ReadCollectionID(FComThread->ReadCollectionAdd(cmRead));
        FWriteCollectionID = FComThread->WriteCollectionID(FComThread->WriteCollectionAdd(cmWrite));
    }
    // The event is raised after the new IDs are in place, for detaching to null as well as for
    // attaching.
    if (OnUpdate)
        OnUpdate(this, prThreadChanged);
}

void TProject::ReleaseThread(TComThread* AThread) {
    // Once the process-wide list is gone (program end) it is not consulted: the registry was
    // emptied with it, so the thread is no longer registered and only its address is used.
    if (ProjectListExists() && ProjectList().UsesThread(AThread)) {
        AThread->ReadCollectionDelete(AThread->ReadCollectionFind(FChartCollectionID));
        AThread->ReadCollectionDelete(AThread->ReadCollectionFind(FTableCollectionID));
        AThread->WriteCollectionDelete(AThread->WriteCollectionFind(FWriteCollectionID));
    } else {
        ComThreads().DeleteThread(AThread);
    }
}

TProjectList::~TProjectList() {
    // Listed projects that outlive the list then skip Remove in their destructors.
    for (TProject* project : FProjects)
        project->FParent = nullptr;
}

void TProjectList::Add(TProject* AProject) {
    // Null and duplicate entries are ignored, so each project appears at most once; Remove erases
    // it, or does nothing when it is not listed.
    if (AProject && std::find(FProjects.begin(), FProjects.end(), AProject) == FProjects.end())
        FProjects.push_back(AProject);
}

void TProjectList::Remove(TProject* AProject) {
    FProjects.erase(std::remove(FProjects.begin(), FProjects.end(), AProject), FProjects.end());
}

TProject* TProjectList::Item(int AIndex) const {
    // Out of range gives nullptr: with Count 2, indices -1 and 2 both do.
    return (AIndex >= 0 && AIndex < Count()) ? FProjects[static_cast<size_t>(AIndex)] : nullptr;
}

bool TProjectList::UsesThread(const TComThread* AThread) const {
    // A null thread gives false, so detaching from nothing never counts as in use.
    return AThread && std::any_of(FProjects.begin(), FProjects.end(),
                                  [AThread](const TProject* p) { return p->ComThread() == AThread; });
}

namespace {
std::unique_ptr<TProjectList>& ProcessProjects() {
    // Reset only by FreeProjectList; a later ProjectList call builds a fresh, empty list.
    static std::unique_ptr<TProjectList> projects;
    return projects;
}
} // namespace

TProjectList& ProjectList() {
    if (!ProcessProjects())
        ProcessProjects() = std::make_unique<TProjectList>();
    return *ProcessProjects();
}

bool ProjectListExists() {
    return ProcessProjects() != nullptr;
}

void FreeProjectList() {
    // The list goes first, so ProjectListExists is already false for projects detached afterwards.
    ProcessProjects().reset();
    ComThreads().Clear();
}
