/*
 * Draws the duel screen and turns its two buttons into calls on the duel client. The constructor
 * plugs `draw` into the interface's screen table and `act` into the root's action list, which
 * `tap` walks. The text fields and the status line belong to the root.
 */
#include "shell/online_screen.h"

#include "shell/ui.h"

namespace zarvo {

std::string trimmed(const std::string& text) {
    constexpr const char* SPACE = " \t\r\n\f\v";
    const size_t a = text.find_first_not_of(SPACE);
    // Text made of white space alone ends here; past this point a last character surely exists.
    // For "  ab " a = 2 and b = 3, so two characters are kept.
    if (a == std::string::npos) return "";
    const size_t b = text.find_last_not_of(SPACE);
    return text.substr(a, b - a + 1);
}

OnlineScreen::OnlineScreen(Main& root) : root_(root) {
    // Both lambdas hold a bare `this`, so the object must stay at one address while the root can
    // draw or tap.
    root.ui->screens["online"] = [this](UI& u) { draw(u); };
    root.actions.push_back([this](const std::string& id) { return act(id); });
}

void OnlineScreen::draw(UI& ui) const {
    ui.head("Duelo en línea",
            "Dos personas, un equipo de once por lado. Usa la misma dirección de servidor y el mismo código privado.");
    // The captions sit over the root's two text fields, which draw themselves.
    const TextField& host = *root_.host;
    const TextField& code = *root_.code;
    ui.label(host.rect.x, host.rect.y - 14, "SERVIDOR  /  UDP 7000", 16, UI::LIME, 1);
    ui.label(code.rect.x, code.rect.y - 14, "CÓDIGO DE SALA", 16, UI::LIME, 1);
    // With the fields at y 285 and 60 high, the row is at 379 and the status line at 505.
    const float row = host.rect.y + host.rect.h + 34;
    ui.btn("connect", 54, row, 320, 62, "Entrar a la sala", true, 22);
    ui.btn("disconnect", 394, row, 290, 62, "Cancelar conexión");
    ui.label(54, row + 126, root_.net_status, 22, UI::WHITE, 1, 1150);
    ui.label(54, row + 176,
             "En red local inicia ZarvoServer en el equipo anfitrión. Para Internet usa un servidor con certificado.",
             18, UI::SOFT, 0, 1172);
}

Main::Taken OnlineScreen::act(const std::string& id) {
    if (id == "connect") {
        root_.duel().join(trimmed(root_.host->text()), trimmed(root_.code->text()));
        return Main::Taken::SAVE;
    }
    if (id == "disconnect") {
        root_.duel().close();
        root_.net_status = DISCONNECTED;
        return Main::Taken::SAVE;
    }
    return Main::Taken::NO;
}

}  // namespace zarvo
