#include "platform/local_banner_sdk.h"

#include <deque>

#include "platform/engine.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// Delivers posted notifications one frame after they were posted, on the main thread.
class NotificationPump : public Component {
public:
    void Post(std::function<void()> fn) {
        queue_.push_back({engine().frameCount() + 1, std::move(fn)});
    }
    double NextFrameDue() const override {
        return queue_.empty() ? Engine::kNever : engine().time();
    }
    void Update() override {
        while (!queue_.empty() && queue_.front().frame <= engine().frameCount()) {
            auto fn = std::move(queue_.front().fn);
            queue_.pop_front();
            fn();
        }
    }

private:
    struct Item {
        uint64_t frame;
        std::function<void()> fn;
    };
    std::deque<Item> queue_;
};

// A small pixel "B" on the accent colour: the house banner's logo.
TexturePtr Logo() {
    static const char* const art[8] = {"........", ".#####..", ".##..##.", ".#####..",
                                       ".##..##.", ".##..##.", ".#####..", "........"};
    auto t = MakeTexture(8, 8);
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 8; ++x)
            t->SetPixel(x, 7 - row,
                        art[row][x] == '#' ? Rgba{1, 1, 1, 1} : Rgba{0.31f, 0.616f, 1.0f, 1});
    t->Apply();
    return t;
}

}  // namespace

LocalBannerSdk::~LocalBannerSdk() = default;

bool LocalBannerSdk::Current() {
    Engine* e = Engine::current();
    // A new engine (a new run of the scene), even one at the old one's address: the widgets of
    // the old one are gone.
    uint64_t serial = e ? e->serial() : 0;
    if (e != engine_ || serial != engineSerial_) {
        engine_ = e;
        engineSerial_ = serial;
        host_ = banner_ = nullptr;
    }
    return e != nullptr;
}

void LocalBannerSdk::Post(std::function<void()> fn) {
    if (!Current()) return;
    Engine* e = engine_;
    if (!host_ || host_->destroyed()) {
        host_ = e->root().Add<Widget>("ad.sdk");
        host_->sizeDelta = {0, 0};
        host_->AddComponent<NotificationPump>();
    }
    host_->GetComponent<NotificationPump>()->Post(std::move(fn));
}

void LocalBannerSdk::Initialize(const std::string&, const std::vector<std::string>&) {
    Post([this] {
        if (onInitialized_) onInitialized_();
    });
}

void LocalBannerSdk::LoadBanner(bool top) {
    Post([this, top] {
        if (failLoads_) {
            if (onLoadFailed_)
                onLoadFailed_("Banner load failed: no fill (the local banner is set to fail)");
            return;
        }
        BuildBanner(top);
    });
}

void LocalBannerSdk::BuildBanner(bool top) {
    if (!Current() || banner_) return;
    Engine* e = engine_;
    // The house banner: a dark card with the accent edge and a line of text, on top of everything.
    // Its parts are laid out for the default height and scaled with the banner.
    const float k = heightUnits_ / kHeightUnits;
    auto* b = e->root().Add<PictureView>("banner.ad");
    b->SetAnchor({0.5f, top ? 1.0f : 0.0f}, {0.5f, top ? 1.0f : 0.0f});
    b->sizeDelta = {kWidthUnits * k, kHeightUnits * k};
    b->color = {0.31f, 0.616f, 1.0f, 1};
    b->raycastTarget = true;
    auto* card = b->Add<PictureView>("banner.card");
    card->StretchToParent(3 * k, 3 * k, 3 * k, 3 * k);
    card->color = {0.11f, 0.12f, 0.16f, 1};
    // Text never runs over the accent edge, whatever the font makes of it.
    card->clipChildren = true;
    auto* logo = card->Add<PictureView>("banner.logo");
    logo->SetAnchor({0, 0.5f});
    logo->anchoredPosition = {20 * k, 0};
    logo->sizeDelta = {56 * k, 56 * k};
    logo->sprite = MakeSprite(Logo(), 8);
    auto* title = card->Add<Label>("banner.title");
    title->text = "Brackwen \u2014 pixel art in your pocket";
    // About 430 units of bold text at this size, in a 458-unit box.
    title->fontSize = 21 * k;
    title->bold = true;
    title->color = {0.93f, 0.94f, 0.96f, 1};
    title->align = TextAlign::Left;
    title->StretchToParent(96 * k, 30 * k, 16 * k, 6 * k);
    auto* line = card->Add<Label>("banner.line");
    line->text = "Sprites, frames, onion skin. Ad";
    line->fontSize = 18 * k;
    line->color = {0.6f, 0.63f, 0.7f, 1};
    line->align = TextAlign::Left;
    line->StretchToParent(96 * k, 8 * k, 16 * k, 44 * k);
    b->SetActive(wantVisible_);
    banner_ = b;
}

void LocalBannerSdk::ShowBanner() {
    wantVisible_ = true;
    if (Current() && banner_) banner_->SetActive(true);
}

void LocalBannerSdk::HideBanner() {
    wantVisible_ = false;
    if (Current() && banner_) banner_->SetActive(false);
}

bool LocalBannerSdk::bannerVisible() const {
    const Engine* e = Engine::current();
    return e && e == engine_ && e->serial() == engineSerial_ && banner_ &&
           banner_->activeInHierarchy();
}

}  // namespace bw
