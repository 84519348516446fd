#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/pixel_texture.h"
#include "platform/result.h"
#include "platform/task.h"
#include "platform/types.h"
#include "ui/menu.h"

namespace bw {

class Autosave;
class Button;
class Label;
class ListItem;
class TextField;
class Widget;

// Browses folders and imports ticked pictures as frames, and palette files (or, with "as
// palette" on, the colours of ticked pictures) as the palette.
class FileMenu : public Menu {
public:
    // Pictures wider or taller than this are neither listed nor imported.
    static constexpr int32_t kMaxPictureSide = 256;
    // Picture files longer than this are neither listed nor read.
    static constexpr uint64_t kMaxPictureFileBytes = uint64_t{64} << 20;
    // Thumbnails loaded in one frame for rows scrolled near the view, so a fling costs a few
    // frames rather than one long one.
    static constexpr int kThumbnailLoadsPerFrame = 4;

    // Called at the first opening.
    void Initialize() override;
    // Called once per frame while open: loads the thumbnails of rows that came near the visible
    // part of the list and lets go of those far from it.
    void Update() override;

    void DisplayFiles();
    // The listing: folders first, then small pictures, one row per frame.
    Task DisplayFilesCo();
    void ClearListItems();
    void AddSelected(const std::string& path);
    void RemoveSelected(const std::string& path);

    // Navigation, bound to the controls and the folder rows.
    void UpFolder();
    void OpenFolder(ListItem* item);
    void ReturnHome();
    void GoToExternal();
    // Called by the import button: appends the ticked pictures as frames (a GIF's every frame, a
    // sheet's frames and tags, a picture cut into the grid's cells when one is given), takes a
    // ticked palette as the palette, all as one step of the history, makes each ticked work file
    // a project and opens it, and closes. A file that cannot be read or taken as a palette stops
    // the import there, keeping what came in, and the menu says which; a file that cannot come
    // in as frames is said over the canvas.
    void LoadImages();
    // The grid fields changed: a picture is cut into cells of that size while both hold one.
    void OnGridChange();
    bool HasGrid() const;
    Int2 gridCell() const { return gridCell_; }
    TextField* gridWidthInput = nullptr;
    TextField* gridHeightInput = nullptr;
    // The "as palette" switch: ticked pictures give the palette their colours, not frames.
    void ToggleAsPalette();
    bool asPalette() const { return asPalette_; }

    // The path label's short form of a folder.
    static std::string ShortPath(const std::string& path);

    std::string filePath;
    std::string rootPath;
    ListItem* folderPrefab = nullptr;
    ListItem* imagePrefab = nullptr;
    Widget* contentBox = nullptr;
    Label* pathText = nullptr;
    // Scene input, may be null: keeps the works; a work file brought in becomes a project.
    Autosave* autosave = nullptr;

    // Scene inputs, may be null: a line saying what is ticked or what went wrong, and the note
    // shown when a folder has nothing to list.
    Label* statusText = nullptr;
    Widget* emptyNote = nullptr;
    // Scene input, may be null: the "as palette" switch, lit while it is on.
    Button* asPaletteButton = nullptr;
    Rgba switchOnColor{0.29f, 0.56f, 0.96f, 1};
    Rgba switchOffColor{0.17f, 0.19f, 0.23f, 1};
    Rgba statusColor{0.54f, 0.565f, 0.627f, 1};
    Rgba failureColor{0.95f, 0.36f, 0.36f, 1};

    // For tests.
    int32_t currentDepth() const { return depth; }
    bool isLoading() const { return loading; }
    const std::vector<ListItem*>& rows() const { return listItems; }
    const std::vector<std::string>& selection() const { return selectedPaths; }
    // The rows whose thumbnails hold pixels now.
    const std::vector<ListItem*>& rowsWithPixels() const { return withPixels; }

protected:
    // Called when the menu opens: no ticks, and the folder shown last is listed again.
    void OnOpen() override;
    // Called when the menu closes: the rows and ticks go, and a listing stops.
    void OnClose() override;
    // It delays canvas input when it closes.
    Policy policy() const override { return {.delaysCanvas = true}; }

private:
    // Pictures of this listing whose thumbnail could not be loaded, each logged once.
    std::set<std::string> thumbnailFailures;
    ListItem* AddRow(ListItem* prefab, const std::string& path, int32_t index, float& currentY);
    bool StillListing(const std::string& startingPath, uint64_t generation) const;
    // Where rows count as near the view (their thumbnails are loaded) and where they are kept,
    // in screen layout units; without a viewport every row is near.
    struct Band {
        float bottom, top;
    };
    bool ViewBands(Band& view, Band& near, Band& keep) const;
    bool InBand(const ListItem& item, const Band& band) const;
    void LoadThumbnail(ListItem& item);
    void ShowStatus(const std::string& text, bool failed);
    void ShowStatus(const std::string& before, const std::string& name, const std::string& after,
                    bool failed);
    void ShowSelectionCount();
    // A palette file's colours as its thumbnail.
    TexturePtr PaletteThumbnail(const std::string& path);
    // Reads a ticked palette file, or a picture's colours; an error that says why not.
    Result<std::vector<Rgba>> ReadPalette(const std::string& path, bool fromPicture);

    int32_t depth = 0;
    bool loading = false;
    std::string loadingPath;
    // Counts listings, so a listing started again for the same folder replaces the old one
    // instead of running beside it.
    uint64_t listingGeneration = 0;
    std::vector<ListItem*> listItems;
    std::vector<std::string> selectedPaths;
    std::vector<ListItem*> withPixels;
    Int2 gridCell_;
    bool asPalette_ = false;
};

}  // namespace bw
