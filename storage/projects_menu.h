#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_texture.h"
#include "platform/task.h"
#include "platform/types.h"
#include "ui/menu.h"

namespace bw {

class Autosave;
class Button;
class Label;
class TextField;
class TextureView;
class Widget;

// The works kept in the data folder, newest first, each with a thumbnail of its first frame, its
// name, size and frame count: opened with a tap, and a new one, a copy, a new name or the open
// one deleted (after a second tap that confirms it).
class ProjectsMenu : public Menu {
public:
    // Called at the first opening.
    void Initialize() override;

    // A blank 16 x 16 work; the one open is kept.
    void NewProject();
    // The project of row `index`.
    void OpenRow(int index);
    // A copy of the open work as a new project.
    void DuplicateProject();
    // The open work takes the typed name, by the safe-name rule; a name that rule leaves empty is
    // refused with a line.
    void RenameProject();
    // Asks once: the confirm control shows, and only it deletes.
    void AskDelete();
    void ConfirmDelete();
    void CancelDelete();

    // The rows: one a frame, newest first.
    Task ListCo(uint64_t generation);
    void ClearRows();
    // The project numbers of the rows, in their order.
    const std::vector<int>& listed() const { return listed_; }
    bool listing() const { return listing_; }

    // Scene inputs: the autosave that keeps the works (none: works are not kept), the row
    // template (a button with a texture view, then the name and the details labels under it),
    // the list's content, the name field, the status line and the confirm control.
    Autosave* autosave = nullptr;
    Button* rowPrefab = nullptr;
    Widget* contentBox = nullptr;
    TextField* nameInput = nullptr;
    Label* statusText = nullptr;
    Button* confirmButton = nullptr;
    float rowHeight = 110;
    Rgba rowColor{0.15f, 0.158f, 0.19f, 1};
    Rgba openRowColor{0.2f, 0.3f, 0.45f, 1};
    Rgba statusColor{0.54f, 0.565f, 0.627f, 1};
    Rgba failureColor{0.95f, 0.36f, 0.36f, 1};

    // The name a project shows: its own, or its file's when it has none.
    static std::string ShownName(const std::string& name, int number);

protected:
    // Called when the menu opens: the list is made again and the field shows the open work's
    // name.
    void OnOpen() override;
    // Called when the menu closes: the rows go.
    void OnClose() override;
    Policy policy() const override { return {.delaysCanvas = true, .showsBanner = true}; }

private:
    void Relist();
    void Say(const std::string& text, bool failed);
    // The row of one project: its picture, name and details.
    void FillRow(Button& row, const std::string& name, Int2 size, int32_t frames,
                 TexturePtr thumbnail, bool open);

    std::vector<Button*> rows_;
    std::vector<int> listed_;
    bool listing_ = false;
    uint64_t generation_ = 0;
};

}  // namespace bw
