// The interface's redraw policy. Every screen is drawn from scratch every frame, except the
// live HUD of a compact match in open play: its canvas is rebuilt only when what it shows
// changes (the state below) or when its buttons were wiped from the hit list, while the
// parts that move with play (markers, radar dots) are drawn every frame on the tracking
// layer and the controls overlay redraws itself on its own changes.
#include <algorithm>

#include "commentary/sound.h"
#include "shell/controls_overlay.h"
#include "shell/root.h"
#include "shell/root_flow.h"
#include "shell/ui.h"

namespace zarvo {

bool UI::live_panel() const {
    if (!root || !root->match || root->match->players.empty()) return false;
    if (root->current_screen() != "match") return false;
    if (!root->field_compact || !root->field_compact()) return false;
    if (root->intro_left > 0) return false;
    const MatchReplays* interval = root->flow ? root->flow->interval.get() : nullptr;
    if (interval && (interval->active() || interval->quick())) return false;
    if (root->mode == "drill" || (root->mode == "quick" && root->watch)) return false;
    const Match& m = *root->match;
    return m.freeze <= 0 && !m.penalty && root->opening_ad <= 0;
}

UI::PanelState UI::live_state() const {
    PanelState st;
    if (!root || !root->match) return st;
    const Match& m = *root->match;
    const int s = root->local & 1;
    const bool incoming = m.incoming(s);
    const Audio* a = root->audio_node;
    const bool caption = a && a->until > a->speak_clock && a->narrate && a->enabled;
    st.values = {m.score[0],
                 m.score[1],
                 m.minute(),
                 m.half,
                 m.active[size_t(s)],
                 m.owner,
                 m.play_on > 0,
                 incoming,
                 incoming && m.buffered && m.tick <= m.buffered->expires,
                 a && a->sponsored,
                 root->cfg ? (*root->cfg)[8] : 0,
                 root->shooting_view};
    if (caption) st.caption = a->caption;
    return st;
}

void UI::refresh() {
    if (!live_panel()) {
        panel_state.reset();
        if (tracking) tracking->hide();
        request_redraw();
        return;
    }
    const Match& m = *root->match;
    const int s = root->local & 1;
    if (touch) touch->sync(m.owner == m.active[size_t(s)] || m.incoming(s), false);
    if (tracking) {
        tracking->show();
        tracking->request_redraw();
    }
    PanelState now = live_state();
    if (!panel_state || *panel_state != now || (hits.empty() && root->mode != "online")) {
        panel_state = std::move(now);
        request_redraw();
    }
}

}  // namespace zarvo
