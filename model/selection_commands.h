#pragma once

#include "model/command.h"
#include "model/selection.h"

namespace bw {

class Session;

// The selection made, changed, lifted, moved, turned or dropped: the session's selection from
// one state to another. The pixels a commit or a delete writes are a step of their own beside
// it, in the same action.
class SelectionCommand : public Command {
public:
    SelectionCommand(Session& session, Selection before, Selection after)
        : session_(session), before_(std::move(before)), after_(std::move(after)) {}
    void Do(Document& document) override;
    void Undo(Document& document) override;
    size_t memoryBytes() const override;

private:
    // The session lives beside the history in the same workspace, so it outlives every step.
    Session& session_;
    Selection before_, after_;
};

}  // namespace bw
