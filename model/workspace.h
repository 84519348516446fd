#pragma once

#include "model/document.h"
#include "model/history.h"
#include "model/session.h"

namespace bw {

// The work being edited, what is being edited of it, and its history: kept together, so that a
// scene built again (after a rotation) carries all three on.
struct Workspace {
    Document document;
    Session session;
    History history{document};
};

}  // namespace bw
