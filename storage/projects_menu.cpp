/*
 * Shows the kept works as rows and carries out the taps on them, leaving the making, opening and
 * deleting of works to the autosave. Opening the menu, copying, renaming and deleting end in
 * Relist, which empties the rows and starts ListCo; that task adds one row a frame. rows_ and
 * listed_ grow together, so a row's index finds its project number. generation_ and listing_ tell
 * a running list that it was replaced or that the menu closed. Opening a work or making a new one
 * closes the menu when it succeeds.
 */
#include "storage/projects_menu.h"

#include <algorithm>

#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "storage/autosave.h"
#include "storage/project_shelf.h"
#include "storage/save_load.h"
#include "storage/save_menu.h"

namespace bw {

void ProjectsMenu::Initialize() {
    initialized = true;
}

// The last four characters, ".bwk", are cut from the file name, so without a name of its own
// project 1 shows "work" and project 3 "work-3".
std::string ProjectsMenu::ShownName(const std::string& name, int number) {
    if (!name.empty()) return name;
    const std::string file = ProjectShelf::FileName(number);
    return file.substr(0, file.size() - 4);
}

void ProjectsMenu::OnOpen() {
    CancelDelete();
    if (nameInput && editor && autosave)
        nameInput->SetTextWithoutNotify(ShownName(editor->document().name(), autosave->project()));
    if (!autosave || !autosave->enabled())
        Say("Works are not kept in this run", true);
    else
        Say("Tap a work to open it", false);
    Relist();
}

void ProjectsMenu::OnClose() {
    listing_ = false;
    // A ListCo that waits for its frame with rows still to add finds its number out of date and
    // stops, so it puts no row into the closed menu.
    ++generation_;
    ClearRows();
    CancelDelete();
}

void ProjectsMenu::Say(const std::string& text, bool failed) {
    if (!statusText) return;
    statusText->text = text;
    statusText->color = failed ? failureColor : statusColor;
}

void ProjectsMenu::ClearRows() {
    for (Button* row : rows_)
        if (row) row->Destroy();
    // Both lists go together: OpenRow looks a row's index up in listed_, and ListCo numbers new
    // rows from the size of rows_.
    rows_.clear();
    listed_.clear();
    if (contentBox) contentBox->SetHeight(0);
}

void ProjectsMenu::Relist() {
    ClearRows();
    listing_ = true;
    StartTask(ListCo(++generation_));
}

void ProjectsMenu::FillRow(Button& row, const std::string& name, Int2 size, int32_t frames,
                           TexturePtr thumbnail, bool open) {
    std::vector<Label*> labels;
    row.ForEach([&](Widget& w) {
        if (auto* view = dynamic_cast<TextureView*>(&w)) {
            view->texture = thumbnail;
            view->SetActive(thumbnail != nullptr);
            // The picture's shape inside its square box.
            if (thumbnail && size.x > 0 && size.y > 0) {
                // Dividing by the longer side keeps the picture's shape: 32 x 8 in a box of 96
                // becomes 96 x 24, and 16 x 16 fills it.
                const float box = std::max(view->sizeDelta.x, view->sizeDelta.y);
                const float side = static_cast<float>(std::max(size.x, size.y));
                view->sizeDelta = {box * static_cast<float>(size.x) / side,
                                   box * static_cast<float>(size.y) / side};
            }
        }
        if (auto* label = dynamic_cast<Label*>(&w)) labels.push_back(label);
    });
    // Labels are taken in the order ForEach meets them, the name and then the details, so the row
    // template must keep that order.
    if (!labels.empty()) labels[0]->text = name;
    if (labels.size() > 1)
        labels[1]->text = std::to_string(size.x) + " \u00d7 " + std::to_string(size.y) +
                          " \u00b7 " + std::to_string(frames) +
                          (frames == 1 ? " frame" : " frames") + (open ? " \u00b7 open now" : "");
    row.color = open ? openRowColor : rowColor;
}

Task ProjectsMenu::ListCo(uint64_t generation) {
    auto still = [this, generation] { return listing_ && generation == generation_; };
    if (!autosave || !autosave->shelf() || !rowPrefab || !editor) {
        // Code that waits for listing() to turn false would wait forever if this early end left it
        // set.
        listing_ = false;
        co_return;
    }
    ProjectShelf& shelf = *autosave->shelf();
    std::vector<int> numbers = shelf.Numbers();
    // The open work is listed even before its first write.
    if (std::find(numbers.begin(), numbers.end(), autosave->project()) == numbers.end()) {
        // Added at the end and sorted again to keep the newest first: {2, 1} with project 3 open
        // becomes {3, 2, 1}.
        numbers.push_back(autosave->project());
        std::sort(numbers.begin(), numbers.end(), std::greater<>());
    }
    float y = 0;
    for (int number : numbers) {
        if (!still()) co_return;
        auto* row = static_cast<Button*>(rowPrefab->Clone(rowPrefab->parent()));
        // The size is read before the row is added, so the first row is "projects.open.0" and its
        // name carries the same index that its tap passes to OpenRow.
        row->SetName("projects.open." + std::to_string(rows_.size()));
        row->SetActive(true);
        row->localScale = {1, 1};
        row->anchoredPosition = {0, -y};
        const int index = static_cast<int>(rows_.size());
        row->onClick = [this, index] { OpenRow(index); };
        if (number == autosave->project()) {
            // The open work as it is now, not as it was last written.
            const Document& d = editor->document();
            const StoredImage& first = *d.frames().front();
            FillRow(*row, ShownName(d.name(), number), first.size, d.frameCount(),
                    MakeTexture(first.size.x, first.size.y, SaveLoad::Flatten(first)), true);
        } else if (Result<ProjectShelf::Summary> s = shelf.Read(number); s) {
            FillRow(*row, ShownName(s->name, number), s->size, s->frames, s->thumbnail, false);
        } else {
            // A work that fails to read still gets a row under its file's name, without a picture,
            // and the others after it are listed as usual.
            Log::Write("Projects: " + shelf.PathOf(number) + ": " + s.error().message);
            FillRow(*row, ShownName("", number) + " (cannot be read)", {}, 0, nullptr, false);
        }
        rows_.push_back(row);
        listed_.push_back(number);
        y += rowHeight + 10;
        if (contentBox) contentBox->SetHeight(y);
        co_await WaitFrame{};
    }
    listing_ = false;
}

void ProjectsMenu::OpenRow(int index) {
    CancelDelete();
    if (!autosave || index < 0 || static_cast<size_t>(index) >= listed_.size()) return;
    // The row gives a place in the list, not a project number: with {3, 2, 1} listed, index 2 is
    // project 1.
    const int number = listed_[static_cast<size_t>(index)];
    if (number == autosave->project()) {
        Close();
        return;
    }
    if (autosave->OpenProject(number)) Close();
}

void ProjectsMenu::NewProject() {
    CancelDelete();
    if (!autosave) return;
    if (autosave->NewProject()) Close();
}

void ProjectsMenu::DuplicateProject() {
    CancelDelete();
    if (!autosave || !editor) return;
    const std::string name =
        SaveMenu::SafeName(ShownName(editor->document().name(), autosave->project())) + "_copy";
    // The copy does not become the open work, so the menu stays open and the new list shows the
    // copy beside it.
    Result<int> made = autosave->DuplicateProject(name);
    if (!made) {
        Log::Write("Projects: no copy: " + made.error().message);
        Say("The copy could not be written", true);
        return;
    }
    Say("Copied as " + name, false);
    Relist();
}

void ProjectsMenu::RenameProject() {
    CancelDelete();
    if (!autosave || !editor || !nameInput) return;
    const std::string name = SaveMenu::SafeName(nameInput->text());
    if (name.empty()) {
        Log::Write("Projects: refused the name \"" + nameInput->text() +
                   "\": it has no letter or number");
        Say("The name needs a letter or a number", true);
        return;
    }
    // The field shows the name as the rule left it, so "my cat" turns into "my_cat" before the
    // user's eyes.
    nameInput->SetTextWithoutNotify(name);
    editor->document().SetName(name.substr(0, Document::kMaxNameBytes));
    Say("Renamed " + name, false);
    Relist();
}

void ProjectsMenu::AskDelete() {
    if (!autosave || !autosave->enabled()) return;
    if (confirmButton) confirmButton->SetActive(true);
    Say("Delete " + ShownName(editor->document().name(), autosave->project()) + "?", true);
}

void ProjectsMenu::CancelDelete() {
    if (confirmButton) confirmButton->SetActive(false);
}

void ProjectsMenu::ConfirmDelete() {
    // The visible confirm button is the record that the question was asked; once CancelDelete
    // hides it, a confirmation does nothing.
    if (!confirmButton || !confirmButton->active() || !autosave) return;
    CancelDelete();
    // Taken before the deletion, because afterwards another work is open and the document answers
    // with that one's name.
    const std::string gone = ShownName(editor->document().name(), autosave->project());
    if (Status s = autosave->DeleteProject(); !s) {
        Log::Write("Projects: not deleted: " + s.error().message);
        Say("Could not delete " + gone, true);
        Relist();
        return;
    }
    Log::Write("Projects: deleted " + gone);
    Say("Deleted " + gone, false);
    if (nameInput)
        nameInput->SetTextWithoutNotify(ShownName(editor->document().name(), autosave->project()));
    Relist();
}

}  // namespace bw
