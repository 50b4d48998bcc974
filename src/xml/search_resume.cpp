#include "xml/search_resume.h"

#include <new>

namespace search_resume {
namespace {
// The thread's resume points, created on first use and deleted when the
// thread ends. The pointer itself is never destroyed, so a tree deleted late
// in the thread's end (by another thread-local's destructor) reads null
// rather than a destroyed object; searches then simply do not resume.
thread_local ResumePoints* t_points = nullptr;
thread_local bool t_pointsGone = false;
struct ResumePointsOwner {
    ~ResumePointsOwner() {
        delete t_points;
        t_points = nullptr;
        t_pointsGone = true;
    }
};
thread_local ResumePointsOwner t_pointsOwner;
}  // namespace

ResumePoints* points() {
    if (!t_points && !t_pointsGone) {
        (void)&t_pointsOwner;  // its first use on this thread schedules its destructor
        t_points = new (std::nothrow) ResumePoints();
    }
    return t_points;
}

void forgetTree(const TreeNode* root) {
    if (!t_points) return;
    for (ResumePoint& p : t_points->point) {
        if (p.root == root) p.clear();
    }
}

void childAppended(TreeNode* parent) {
    const TreeNode* root = parent->root();
    bool held = false;
    if (t_points) {
        for (ResumePoint& p : t_points->point) {
            if (p.kind != ResumePoint::Kind::Walk || p.match != parent || p.root != root ||
                p.rootSerial != root->serial())
                continue;
            if (p.shape + 1 != root->shapeVersion()) continue;  // already out of date
            p.shape = root->shapeVersion();
            held = true;
        }
    }
    // No resume point of this thread stops here any more (or none is still
    // valid): later appends need not ask.
    if (!held) parent->setResumeMark(false);
}

int pointsHeld() {
    int held = 0;
    if (t_points) {
        for (const ResumePoint& p : t_points->point) held += p.root ? 1 : 0;
    }
    return held;
}

}  // namespace search_resume
