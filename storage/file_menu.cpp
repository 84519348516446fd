/*
 * Runs the file browser: lists a folder, tracks what is ticked and brings the ticked files into
 * the editor. DisplayFiles starts a coroutine that adds a row per screen frame, and a generation
 * number stops it once a newer listing begins. Update then drops and loads thumbnails as rows
 * scroll, using withPixels as the record of rows that hold a texture. LoadImages reads the ticked
 * paths in order and turns them into frames, palettes or projects. Rows are raw pointers owned by
 * their widgets, so the lists of them must be emptied whenever the widgets are destroyed.
 */
#include "storage/file_menu.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/pixel_editor.h"
#include "model/animation_commands.h"
#include "model/palette.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/picture_codec.h"
#include "platform/services.h"
#include "platform/text_fit.h"
#include "platform/widgets.h"
#include "storage/autosave.h"
#include "storage/frame_import.h"
#include "storage/list_item.h"
#include "storage/palette_files.h"
#include "storage/save_load.h"

namespace bw {
namespace {

// Gives one piece more than there are separators, keeping empty ones: "/a/b" gives "", "a" and
// "b", and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// A text without the separator comes back whole; one that ends in it gives an empty string.
std::string LastPiece(const std::string& text, char separator) {
    size_t at = text.rfind(separator);
    return at == std::string::npos ? text : text.substr(at + 1);
}

bool IsPalette(const std::string& path) {
    return palette_file::FormatOfName(path).has_value();
}

}  // namespace

void FileMenu::Initialize() {
    filePath = SaveLoad::savePath;
    rootPath = SaveLoad::rootPath;
    depth = SaveLoad::saveDepth;
    initialized = true;
}

// The selection is emptied before the count is shown and the rows are made, so nothing starts
// ticked. Palette mode is switched off through ToggleAsPalette so that the button's colour
// follows.
void FileMenu::OnOpen() {
    selectedPaths.clear();
    if (asPalette_) ToggleAsPalette();
    ShowSelectionCount();
    DisplayFiles();
}

// Clearing loading makes StillListing false, so a listing that is waiting for its next frame ends
// there instead of adding rows to a closed menu.
void FileMenu::OnClose() {
    ClearListItems();
    selectedPaths.clear();
    loading = false;
}

// The leading slash counts as an empty first piece: "/a/b" has three and becomes "/ a/ b", while
// "/a/b/c" has four and becomes ".../ b/ c".
std::string FileMenu::ShortPath(const std::string& path) {
    std::vector<std::string> pieces = Split(path, '/');
    if (pieces.size() <= 3) {
        std::string out;
        for (size_t i = 0; i < pieces.size(); ++i)
            out += (i ? "/ " : "") + pieces[i];
        return out;
    }
    return ".../ " + pieces[pieces.size() - 2] + "/ " + pieces.back();
}

// The path and the generation are set before the task starts, because the task takes its own copy
// of both and compares them after each wait.
void FileMenu::DisplayFiles() {
    thumbnailFailures.clear();
    loading = true;
    loadingPath = filePath;
    ++listingGeneration;
    StartTask(DisplayFilesCo());
}

// The path alone is not enough: the same folder can be listed again, as OnGridChange does, and the
// older task would then go on adding rows beside the new one.
bool FileMenu::StillListing(const std::string& startingPath, uint64_t generation) const {
    return loading && loadingPath == startingPath && generation == listingGeneration;
}

// Clones the prefab beside itself and places the row at currentY, then moves currentY on by the
// row's height and a gap of 10: with a height of 90, rows start at 0, 100 and 200. The content box
// grows with each row, so the part listed so far can already be scrolled.
ListItem* FileMenu::AddRow(ListItem* prefab, const std::string& path, int32_t index,
                           float& currentY) {
    Widget* row = prefab->widget()->Clone(prefab->widget()->parent());
    row->SetActive(true);
    row->anchoredPosition = {0, -currentY};
    row->localScale = {1, 1};
    row->SetName("files.row." + std::to_string(index));
    auto* item = row->GetComponent<ListItem>();
    item->fileMenu = this;
    if (item->text) item->text->text = LastPiece(path, '/');
    item->index = index;
    item->path = path;
    listItems.push_back(item);
    currentY += static_cast<float>(item->height) + 10;
    if (contentBox) contentBox->SetHeight(currentY);
    return item;
}

// Folders come first, then files, with a wait after each row so that a long folder does not hold
// up the screen. After a wait the menu may have closed or moved on, so both loops ask StillListing
// before they touch the list.
Task FileMenu::DisplayFilesCo() {
    const uint64_t generation = listingGeneration;
    ClearListItems();
    float currentY = 0;
    int32_t index = 0;
    // A copy, since filePath can change while this task waits.
    const std::string startingPath = filePath;
    if (contentBox) {
        // A new folder starts at the top of the list.
        contentBox->anchoredPosition.y = 0;
        contentBox->SetHeight(0);
    }
    if (emptyNote) emptyNote->SetActive(false);

    std::shared_ptr<FileSystem> files = Services::Get().files;
    std::shared_ptr<GalleryBridge> gallery = Services::Get().gallery;
    if (!files || !folderPrefab || !imagePrefab) co_return;

    Result<std::vector<std::string>> folders = files->ListFolders(startingPath);
    if (!folders) {
        Log::Write("File browser: " + folders.error().message);
        if (emptyNote) emptyNote->SetActive(true);
        co_return;
    }
    if (pathText) pathText->text = ShortPath(startingPath);

    for (const std::string& folder : *folders) {
        if (!StillListing(startingPath, generation)) co_return;
        AddRow(folderPrefab, folder, index++, currentY);
        co_await WaitFrame{};
    }

    Result<std::vector<std::string>> pictures = files->ListFiles(startingPath);
    if (!pictures) {
        Log::Write("File browser: " + pictures.error().message);
        // Folder rows may already be on screen, so the note shows only when there are none.
        if (emptyNote && index == 0) emptyNote->SetActive(true);
        co_return;
    }
    for (const std::string& file : *pictures) {
        if (!StillListing(startingPath, generation)) co_return;
        // Palette files are listed beside the pictures, their colours as the thumbnail.
        if (IsPalette(file)) {
            std::optional<uint64_t> length = files->FileSize(file);
            // A palette file of unknown length is left out.
            if (!length || *length > palette_file::kMaxFileBytes) continue;
            ListItem* item = AddRow(imagePrefab, file, index++, currentY);
            // Square, because PaletteThumbnail makes a square texture.
            item->pictureSize = {1, 1};
            item->FitThumbnail();
            Band view{}, near{}, keep{};
            // When the view has no measurable height yet, nearness cannot be told, so the
            // thumbnail is loaded at once.
            if (!ViewBands(view, near, keep) || InBand(*item, near))
                LoadThumbnail(*item);
            else
                item->DropThumbnail();
            // Ticks outlast a change of folder, since only opening and closing the menu empty the
            // selection; a fresh row has to be given its tick again.
            if (std::find(selectedPaths.begin(), selectedPaths.end(), file) != selectedPaths.end())
                item->SetSelected(true);
            co_await WaitFrame{};
            continue;
        }
        // Skipped files cost no frame.
        const ImportKind kind = ImportKindOf(file);
        // Palettes were dealt with above, so they are listed even when there is no gallery.
        if (kind == ImportKind::kNone || !gallery) continue;
        // A file that could not be read at import is not offered, however small its header.
        std::optional<uint64_t> length = files->FileSize(file);
        if (length && *length > kMaxPictureFileBytes) continue;
        if (kind == ImportKind::kSheet || kind == ImportKind::kWork) {
            // A sheet's JSON and a work file: listed by name, with no picture of their own.
            ListItem* item = AddRow(imagePrefab, file, index++, currentY);
            item->ShowThumbnail(nullptr);
            if (std::find(selectedPaths.begin(), selectedPaths.end(), file) != selectedPaths.end())
                item->SetSelected(true);
            co_await WaitFrame{};
            continue;
        }
        // With a grid, a sheet picture larger than a frame is cut into frames.
        const int32_t largest = kind == ImportKind::kPicture && HasGrid()
                                    ? frame_import::kMaxSheetSide
                                    : kMaxPictureSide;
        std::optional<Int2> size = gallery->ReadPictureSize(file);
        // Each side is held to the limit on its own, and a picture whose size cannot be read is
        // left out.
        if (!size || size->x > largest || size->y > largest) continue;

        ListItem* item = AddRow(imagePrefab, file, index++, currentY);
        item->pictureSize = *size;
        item->FitThumbnail();
        // Rows far below the view get their thumbnail once they are scrolled near it.
        Band view{}, near{}, keep{};
        if (!ViewBands(view, near, keep) || InBand(*item, near))
            LoadThumbnail(*item);
        else
            item->DropThumbnail();
        if (std::find(selectedPaths.begin(), selectedPaths.end(), file) != selectedPaths.end())
            item->SetSelected(true);
        co_await WaitFrame{};
    }
    if (contentBox) contentBox->SetHeight(currentY);
    if (emptyNote && index == 0) emptyNote->SetActive(true);
}

// Both lists point at the same rows, so they are emptied together; a pointer left in withPixels
// would have Update use a destroyed row.
void FileMenu::ClearListItems() {
    for (ListItem* item : listItems)
        if (item && item->widget()) item->widget()->Destroy();
    listItems.clear();
    withPixels.clear();
}

// Fills the three bands only when it returns true. Screen y grows upwards: a view from 100 to 700
// is 600 high, so near runs from -500 to 1300 and keep from -1100 to 1900.
bool FileMenu::ViewBands(Band& view, Band& near, Band& keep) const {
    const Widget* viewport = contentBox ? contentBox->parent() : nullptr;
    if (!viewport) return false;
    Rect r = viewport->screenRect();
    float h = r.height();
    if (h <= 0) return false;
    // A screenful above and below is loaded ahead of scrolling; two are kept.
    view = {r.min.y, r.max.y};
    near = {r.min.y - h, r.max.y + h};
    keep = {r.min.y - 2 * h, r.max.y + 2 * h};
    return true;
}

// Any overlap counts, but a row that only touches the band's edge is outside.
bool FileMenu::InBand(const ListItem& item, const Band& band) const {
    Rect r = item.widget()->screenRect();
    return r.max.y > band.bottom && r.min.y < band.top;
}

TexturePtr FileMenu::PaletteThumbnail(const std::string& path) {
    Result<std::vector<Rgba>> colors = ReadPalette(path, false);
    if (!colors) return nullptr;
    // The colours in rows, the first at the top left, in the smallest square that holds them.
    const int32_t n = static_cast<int32_t>(colors->size());
    // Five colours need a side of 3. Colour 4 then lands at x = 1, y = 1, because texture rows
    // count from the bottom and the row is flipped.
    int32_t side = 1;
    while (side * side < n)
        ++side;
    auto tex = MakeTexture(side, side);
    for (int32_t i = 0; i < n; ++i)
        tex->SetPixel(i % side, side - 1 - i / side, (*colors)[static_cast<size_t>(i)]);
    return tex;
}

// Gives a row its picture, or a null one when it cannot be made. Only rows that got a texture go
// into withPixels, so Update has just those to look through when it drops pixels.
void FileMenu::LoadThumbnail(ListItem& item) {
    if (IsPalette(item.path) && item.thumbnail) {
        TexturePtr thumb = PaletteThumbnail(item.path);
        if (thumb) {
            thumb->Apply();
            withPixels.push_back(&item);
        }
        item.ShowThumbnail(thumb);
        return;
    }
    std::shared_ptr<GalleryBridge> gallery = Services::Get().gallery;
    if (!gallery || !item.thumbnail) return;
    // Asked for at the size it is shown at on this screen, never larger.
    float scale = item.thumbnail->worldTransform().scale.x * engine().root().pixelsPerUnit();
    Float2 shown = item.ThumbnailSize();
    // Rounded up so that the texture is not a pixel short: 50 units at 2.25 pixels each ask for
    // 113. The longer side decides.
    auto side = static_cast<int32_t>(std::ceil(std::max(shown.x, shown.y) * scale));
    TexturePtr thumb;
    if (Result<TexturePtr> loaded = gallery->LoadPicture(item.path, side); loaded) {
        thumb = *loaded;
        thumb->Apply();
    } else if (thumbnailFailures.insert(item.path).second) {
        // Once per listing: a row scrolled away and back asks again.
        Log::Write("File browser: no thumbnail: " + loaded.error().message);
    }
    item.ShowThumbnail(thumb);
    if (thumb) withPixels.push_back(&item);
}

// Drops textures outside the keep band first, then loads a few missing ones near the view. The
// keep band is wider than the near band, so scrolling back and forth over an edge does not drop
// and reload the same row.
void FileMenu::Update() {
    Band view{}, near{}, keep{};
    if (listItems.empty() || !ViewBands(view, near, keep)) return;
    std::erase_if(withPixels, [&](ListItem* item) {
        if (InBand(*item, keep)) return false;
        item->DropThumbnail();
        return true;
    });

    // Rows run down the screen, so the rows across a band are a range found by halving: from
    // the first that reaches below its top to the first that lies wholly below its bottom.
    using It = std::vector<ListItem*>::iterator;
    // Halving works only because AddRow appends rows from the top down; a list in any other order
    // would give wrong ranges. The second search starts at the first one's result, so the range
    // cannot run backwards.
    auto rowsAcross = [&](const Band& band) -> std::pair<It, It> {
        It from = std::partition_point(listItems.begin(), listItems.end(), [&](ListItem* item) {
            return item->widget()->screenRect().min.y >= band.top;
        });
        It to = std::partition_point(from, listItems.end(), [&](ListItem* item) {
            return item->widget()->screenRect().max.y > band.bottom;
        });
        return {from, to};
    };
    auto [nearFrom, nearTo] = rowsAcross(near);
    auto [viewFrom, viewTo] = rowsAcross(view);
    // Shared by the three calls below, so rows on screen can use it all up before any row outside
    // gets a turn.
    int budget = kThumbnailLoadsPerFrame;
    auto load = [&](It from, It to) {
        for (It it = from; it != to && budget > 0; ++it) {
            ListItem& item = **it;
            if (!item.thumbnail || item.thumbnailState != ListItem::Thumbnail::kNotLoaded) continue;
            LoadThumbnail(item);
            --budget;
        }
    };
    // What is on screen first, then what lies below and above it.
    load(viewFrom, viewTo);
    load(viewTo, nearTo);
    load(nearFrom, viewFrom);
}

// A path is held once, however often it is added. The order of ticking is kept and becomes the
// order in which LoadImages adds the frames.
void FileMenu::AddSelected(const std::string& path) {
    if (std::find(selectedPaths.begin(), selectedPaths.end(), path) == selectedPaths.end())
        selectedPaths.push_back(path);
    ShowSelectionCount();
}

void FileMenu::RemoveSelected(const std::string& path) {
    std::erase(selectedPaths, path);
    ShowSelectionCount();
}

// Stops at the root or at depth 0, whichever comes first. The path is rebuilt without its last
// piece and without empty ones, so "/a/b/c" gives "/a/b".
void FileMenu::UpFolder() {
    if (filePath == rootPath || depth <= 0) return;
    std::vector<std::string> pieces = Split(filePath, '/');
    std::string up;
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        if (!pieces[i].empty()) up += "/" + pieces[i];
    filePath = up;
    depth -= 1;
    DisplayFiles();
}

// The path is copied out of the row before DisplayFiles, which destroys the rows, this one
// included.
void FileMenu::OpenFolder(ListItem* item) {
    if (!item) return;
    filePath = item->path;
    depth += 1;
    DisplayFiles();
}

// Path and depth change together, because UpFolder uses the depth to decide whether it may climb.
void FileMenu::ReturnHome() {
    filePath = SaveLoad::savePath;
    depth = SaveLoad::saveDepth;
    DisplayFiles();
}

void FileMenu::GoToExternal() {
    filePath = SaveLoad::externalPath;
    depth = SaveLoad::externalDepth;
    DisplayFiles();
}

// Frames and palettes go in first, inside one undo action, and work files become projects
// afterwards. A file that cannot be read, or a palette that fails, ends the import and leaves the
// menu open with a message; a file that reads but gives no frames is skipped and the rest go on.
void FileMenu::LoadImages() {
    loading = false;
    std::shared_ptr<FileSystem> files = Services::Get().files;
    // A copy, so that the loop and the final count do not hang on selectedPaths, which OnClose
    // empties.
    const std::vector<std::string> paths = selectedPaths;
    // Work files become projects of their own, after the frames have come in.
    std::vector<std::pair<std::string, Bytes>> works;
    std::string refused;
    // What came in, for the toast: pictures, and palettes and works.
    int imported = 0;
    int others = 0;
    {
        // Every frame that comes in, with its tags, any palette, and the untouched canvas it
        // replaces, are one step of undo.
        PixelEditor::Action action(*editor);
        // Counted before anything is added, to know later whether the work was a single canvas.
        const size_t startCount = editor->images().size();
        std::vector<FrameTag> tags;
        for (const std::string& path : paths) {
            std::string name = LastPiece(path, '/');
            const ImportKind kind = ImportKindOf(path);
            // Palette mode applies to plain pictures only; sheets and work files still come in as
            // what they are.
            if (IsPalette(path) || (asPalette_ && kind == ImportKind::kPicture)) {
                Result<std::vector<Rgba>> colors = ReadPalette(path, !IsPalette(path));
                if (!colors) {
                    // The palette stays as it was; what came in before stays too.
                    Log::Write("Import stopped at " + name + ": " + colors.error().message);
                    ShowStatus("", name, ": " + colors.error().message, true);
                    return;
                }
                // Each palette replaces the one before, so of several ticked the last one stays.
                editor->ReplacePalette(std::move(*colors));
                ++others;
                continue;
            }
            const uint64_t most =
                kind == ImportKind::kWork ? work_file::kMaxFileBytes : kMaxPictureFileBytes;
            Result<Bytes> bytes =
                files ? files->ReadFileAtMost(path, most) : Error{"no file system"};
            // Past this check files cannot be null, since a null one gives an error here; the call
            // to FramesFromFile dereferences it.
            if (!bytes) {
                // Gone or unreadable since it was listed: keep what came in, stay open.
                Log::Write("Import stopped at " + name + ": " + bytes.error().message);
                ShowStatus("Could not read ", name, "", true);
                return;
            }
            if (kind == ImportKind::kWork) {
                works.emplace_back(path, std::move(*bytes));
                continue;
            }
            // The size limits hold even for a file that grew since it was listed.
            Result<ImportedFrames> got =
                FramesFromFile(path, *bytes, gridCell_, *files, kMaxPictureFileBytes);
            if (!got) {
                Log::Write("Import skipped " + name + ": " + got.error().message);
                refused = name;
                continue;
            }
            // A file's tags count from its own first frame, so they are moved by the frames
            // already there: with 5 frames, a tag from 0 to 2 becomes 5 to 7. The count must be
            // read before AddImage changes it.
            const int32_t first = editor->document().frameCount();
            for (const FrameTag& t : got->tags)
                tags.push_back({t.name, t.from + first, t.to + first, t.direction});
            for (ImagePtr& frame : got->frames)
                editor->AddImage(std::move(frame));
            ++imported;
        }
        if (imported > 0) {
            // The blank canvas goes only after new frames are in, so the work is not left without
            // a frame. Removing frame 0 moves the rest down by one: three frames tagged 0 to 2
            // came in as 1 to 3 and end as 0 to 2 again.
            if (startCount == 1 && !editor->images().empty() && editor->images()[0]->blank) {
                editor->RemoveImage(0);
                for (FrameTag& t : tags)
                    --t.from, --t.to;
            }
            if (!tags.empty()) {
                // Read after the blank frame is removed, so that the command's old and new lists
                // both start from the tags as they now stand.
                std::vector<FrameTag> all = editor->document().tags();
                all.insert(all.end(), tags.begin(), tags.end());
                editor->history().Perform(
                    std::make_unique<SetTagsCommand>(editor->document().tags(), std::move(all)));
            }
            editor->SetImage(static_cast<int>(editor->images().size()) - 1);
        }
    }
    // The undo action's scope has ended, so making projects lies outside that step.
    for (auto& [path, bytes] : works) {
        std::string name = LastPiece(path, '/');
        if (!autosave) {
            Log::Write("Import skipped " + name + ": works are not kept in this run");
            refused = name;
            continue;
        }
        // Cuts four characters, so it counts on an extension of a dot and three letters.
        std::string stem = name.substr(0, name.size() - 4);
        Result<int> made = autosave->ImportProject(bytes, stem);
        if (!made) {
            Log::Write("Import skipped " + name + ": " + made.error().message);
            refused = name;
        } else {
            ++others;
        }
    }
    // Each path ends up imported, among the others or skipped, so the rest is a subtraction: of 4
    // ticked, 2 pictures and 1 palette leave 1. When pictures came in, the line counts only them
    // and the skipped files.
    const size_t skipped = paths.size() - static_cast<size_t>(imported + others);
    std::string line = imported == 1  ? "Imported 1 picture"
                       : imported > 1 ? "Imported " + std::to_string(imported) + " pictures"
                       : others == 1  ? "Imported 1 file"
                       : others > 1   ? "Imported " + std::to_string(others) + " files"
                                      : "Nothing imported";
    if (skipped > 0) line += "; " + std::to_string(skipped) + " could not be read";
    if (!paths.empty()) editor->session().Toast(line);
    Close();
    // Said once over the canvas, for the last file that could not come in; the log has each.
    if (!refused.empty()) editor->session().Say("Could not bring in " + refused);
}

bool FileMenu::HasGrid() const {
    return gridCell_.x > 0 && gridCell_.y > 0;
}

// An empty, unreadable or out-of-range field gives 0, and a single 0 means no grid. Going from 16
// to 32 changes only the cell used at import, so the list is made again only when the grid appears
// or disappears.
void FileMenu::OnGridChange() {
    auto side = [](const TextField* field) {
        if (!field) return 0;
        std::optional<int32_t> v = ParseInt32(field->text());
        return v && *v >= 1 && *v <= kMaxPictureSide ? *v : 0;
    };
    const bool had = HasGrid();
    gridCell_ = {side(gridWidthInput), side(gridHeightInput)};
    // Sheet pictures are listed only while there is a grid to cut them into.
    if (had != HasGrid() && isOpen()) DisplayFiles();
}

// Reads colours from a palette file, or from a picture's pixels when fromPicture is set; the size
// limit follows the same choice. The editor is not touched here, so a failure leaves its palette
// alone.
Result<std::vector<Rgba>> FileMenu::ReadPalette(const std::string& path, bool fromPicture) {
    std::shared_ptr<FileSystem> files = Services::Get().files;
    if (!files) return Error{"no file system"};
    const uint64_t most = fromPicture ? kMaxPictureFileBytes : palette_file::kMaxFileBytes;
    Result<Bytes> bytes = files->ReadFileAtMost(path, most);
    if (!bytes) return Error{bytes.error().message};
    if (!fromPicture) {
        std::optional<palette_file::Format> format = palette_file::FormatOfName(path);
        if (!format) return Error{"it is no palette file"};
        return palette_file::Read(
            *format, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    Result<TexturePtr> picture = DecodePicture(*bytes, kMaxPictureSide);
    if (!picture) return Error{picture.error().message};
    palette::ColorsInOrder found;
    const Int2 size = (*picture)->size();
    found.AddPicture((*picture)->bytes().data(), size.x, size.y);
    // Checked for pictures only; a palette file returned above with whatever its reader gave.
    if (found.colors().size() < palette::kMinColors) return Error{"it has fewer than two colours"};
    // A picture of more colours gives its first 256, in reading order.
    return found.colors();
}

void FileMenu::ToggleAsPalette() {
    asPalette_ = !asPalette_;
    if (asPaletteButton) asPaletteButton->color = asPalette_ ? switchOnColor : switchOffColor;
    ShowSelectionCount();
}

void FileMenu::ShowStatus(const std::string& text, bool failed) {
    ShowStatus(text, "", "", failed);
}

// The name is passed apart from the words around it, so that SetFittedText can tell which part to
// shorten. Without a text widget the message is dropped.
void FileMenu::ShowStatus(const std::string& before, const std::string& name,
                          const std::string& after, bool failed) {
    if (!statusText) return;
    // One line in its box on every screen: a long name is shortened in its middle.
    SetFittedText(*statusText, before, name, after);
    statusText->color = failed ? failureColor : statusColor;
}

// Counts afresh from selectedPaths on each call, so it cannot drift from the ticks. Whatever is
// not a palette counts as a picture: two pictures and a palette give "2 pictures and 1 palette
// ticked". With nothing ticked it shows a hint that depends on palette mode.
void FileMenu::ShowSelectionCount() {
    size_t palettes = 0;
    for (const std::string& path : selectedPaths)
        palettes += IsPalette(path) ? 1 : 0;
    const size_t n = selectedPaths.size() - palettes;
    if (n + palettes == 0) {
        ShowStatus(asPalette_ ? "Tick a picture to take its colours"
                              : "Tick pictures to add them as frames",
                   false);
        return;
    }
    std::string text;
    if (n > 0) text = std::to_string(n) + (n == 1 ? " picture" : " pictures");
    if (n > 0 && palettes > 0) text += " and ";
    if (palettes > 0) text += std::to_string(palettes) + (palettes == 1 ? " palette" : " palettes");
    ShowStatus(text + " ticked", false);
}

}  // namespace bw
