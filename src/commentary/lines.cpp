/*
 * Builds one ordered table of spoken lines and answers lookups in it by key. Fixed rows are
 * written out as data, while rows that depend on a surname or a club are generated from the Squads
 * tables, and build joins all of them into BANK during static initialisation. bank_lines then
 * serves the narrator, which uses a null result to refuse a key, and otherwise picks a line index
 * that also selects the clip. Row keys and the order of lines within a row are therefore tied to
 * the recordings, and the finished table does not change while the program runs.
 */
#include "commentary/lines.h"

#include <unordered_map>

#include "club/squads.h"

namespace zarvo {

namespace {

using Lines = std::vector<std::string>;

// The fixed lines, in bank order up to the surname calls.
const std::vector<BankEntry> FIXED_HEAD = {
    {"start", {"¡Rueda el balón, arrancamos!", "¡Comienza el juego, mucha suerte a todos!",
               "Ya se juega, el árbitro da la orden."}},
    {"rain", {"Arrancamos bajo la lluvia.", "¡Empieza el juego con la cancha mojada!"}},
    {"pass", {"La toca.", "Suelta la pelota.", "La mueve con calma.", "Pase al compañero.", "Juega simple."}},
    {"chain", {"¡Qué manera de tocar!", "Pase tras pase, la tienen ellos.", "Circula la pelota sin prisa."}},
    {"wide", {"Abre a la banda.", "La pelota va hacia el costado.", "Busca la amplitud por fuera."}},
    {"through", {"¡Pase en profundidad!", "¡Filtra el pase!", "¡Al espacio!", "Pelota entre líneas."}},
    {"cross", {"¡Centro al área!", "Manda el centro.", "¡Va el centro, atención!"}},
    {"shot", {"¡Remate!", "¡Dispara!", "¡Le pega al arco!", "¡Sale el tiro!"}},
    {"curve", {"¡Con rosca!", "¡La pone con efecto!"}},
    {"catch", {"La atrapa el arquero.", "Segura en las manos.", "Bien tomada por el portero.",
               "El guardameta la controla."}},
    {"low", {"¡Se estira abajo y la saca!", "¡Atajada a ras del suelo!", "¡Bien abajo el arquero!"}},
    {"high", {"¡Vuela y la saca por arriba!", "¡Atajada espectacular arriba!"}},
    {"parry", {"¡Da rebote el arquero!", "¡La ataja pero no la retiene!", "¡Rechazo del portero!"}},
    {"loose", {"¡La pelota sigue suelta tras el rechazo!", "¡Nadie la controla, peligro!"}},
    {"wood", {"¡Al palo!", "¡Pegó en la madera!"}},
    {"clean", {"Entrada limpia, sigue el juego.", "Se tira bien, se lleva la pelota.",
               "Quita limpio, no hay falta."}},
    {"play", {"¡Siga, siga, dice el árbitro!", "El árbitro deja seguir."}},
    {"fake", {"¡Se tiró, quiso engañar al árbitro!", "Eso fue simulación."}},
    {"foul", {"Falta.", "El árbitro cobra la infracción.", "Pita falta el juez."}},
    {"yellow", {"Tarjeta amarilla.", "Amonestado, ve la amarilla.", "Amarilla para él."}},
    {"card_foul", {"Falta fuerte, va a haber tarjeta.", "El árbitro va hacia el infractor.",
                   "Se viene la sanción."}},
    {"card_claim", {"El árbitro no compra esa caída.", "Lo va a sancionar por tirarse."}},
    {"card_second", {"¡Segunda amarilla!", "Ya tenía una, segunda amarilla."}},
    {"card_out", {"Se va expulsado, su equipo queda con uno menos.", "Roja, se tiene que ir a las duchas."}},
    {"card_pen", {"Penal y además tarjeta.", "Castigo doble, penal y amarilla."}},
    {"card_violent", {"¡Roja directa!", "Expulsión directa, entrada muy dura."}},
    {"card_dive_again", {"Simulación, y es su segunda amarilla.", "Se tiró y se va expulsado por doble amarilla."}},
    {"a_double", {"Eso lo deja fuera, le pesó la primera tarjeta.", "Tenía que medirse, ya estaba amonestado."}},
    {"a_red", {"Roja justa, esa entrada fue peligrosa.", "No se puede entrar así, bien expulsado."}},
    {"a_fake", {"Hay que jugar, no buscar la falta.", "El árbitro estaba muy bien ubicado."}},
    {"red", {"¡Tarjeta roja!", "¡Expulsado!"}},
    {"pen", {"¡Penal!", "¡Penal, el árbitro señala el punto!"}},
    {"spot", {"Todo listo para el penal.", "Se prepara el lanzador."}},
    {"miss", {"¡Lo falla!", "¡Desperdició el penal!"}},
    {"corner", {"Córner.", "Tiro de esquina."}},
    {"out", {"Se fue por la banda.", "Lateral."}},
    {"goal_kick", {"Saque de arco.", "Sale desde el fondo el arquero."}},
    {"offside", {"Fuera de juego.", "Levanta la bandera el asistente, posición adelantada."}},
    {"half", {"Comienza el segundo tiempo."}},
    {"extra", {"Tiempo extra, vuelve a rodar la pelota."}},
    {"restart", {"Se reanuda el juego.", "Vuelve a rodar la pelota."}},
    {"save_pen", {"¡Atajó el penal!", "¡Lo detiene el arquero!"}},
    {"pen_goal", {"¡Gol de penal!", "¡Adentro, no perdona!"}},
    {"a_pass", {"Buen circuito de pases, están cómodos.", "Tocan y se mueven, así se juega.",
                "La pelota corre más que los rivales."}},
    {"a_width", {"Hay un compañero libre del otro lado.", "Tiene que abrir la cancha, hay espacio."}},
    {"a_inside", {"Lo encierran, y hay un hombre solo del otro lado.", "Mucha gente encima, mejor cambiar el frente."}},
    {"a_press", {"Lo presionan entre dos, cuidado.", "Lo rodean, está muy marcado."}},
    {"a_space", {"Tiene todo el espacio para pensar.", "Nadie lo marca, puede levantar la cabeza."}},
    {"a_again", {"Otra vez por el mismo costado, ahí hay un hueco.", "Insisten por esa banda."}},
    {"a_return", {"¡Qué buena pared!", "Tocó y se la devolvieron, muy bien hecho."}},
    {"a_touch", {"La tiene mucho tiempo, hay que soltarla.", "Se queda con la pelota, le falta un pase."}},
    {"a_noshot", {"Todavía nadie pateó al arco.", "Falta profundidad, no hay remates."}},
    {"a_rain", {"Con la lluvia la pelota corre más rápido.", "El césped mojado complica el control."}},
    {"a_draw", {"Sin goles por ahora, falta la puntada final.", "Sin goles todavía, mucho respeto mutuo."}},
    {"a_tied", {"Partido nuevo, hay que empezar de cero.", "Con el empate, todo vuelve a estar abierto."}},
    {"a_few", {"Quedan pocos minutos y está todo igualado.", "Se acaba el tiempo y nadie gana."}},
    {"a_last", {"Los últimos minutos se hacen eternos.", "Hay que aguantar, ya casi termina."}},
    {"a_break", {"Se acerca el final del primer tiempo.", "Poco para el cierre de la primera mitad."}},
    {"a_rebound", {"Estuvo atento al rebote, eso es olfato.", "Llegó primero a la segunda pelota."}},
    {"a_follow", {"Muy bien el arquero, aunque dio rebote.", "Hay que seguir esas jugadas hasta el final."}},
    {"a_low", {"Gran reflejo abajo del portero.", "Se tiró rápido, atajada de primer nivel."}},
    {"a_high", {"Qué salto del arquero.", "La sacó por arriba, increíble."}},
    {"a_catch", {"Seguro el arquero, sin dar rebote.", "Bien ubicado, le llegó a las manos."}},
    {"a_block", {"Amonestado, cortó la jugada con falta.", "La amarilla es justa, no lo dejó seguir."}},
    {"a_goal", {"Se mueve el marcador, a ver cómo responde el rival.", "Ahora le toca reaccionar al que recibió el gol."}},
    {"a_short", {"Jugada colectiva de lujo, toque y gol.", "Fue gol de equipo, tocaron hasta entrar."}},
    {"a_curve", {"Le dio un efecto perfecto, imposible.", "La colocó con rosca y se metió."}},
    {"a_long", {"¡Desde lejos, qué remate!", "Le pegó desde muy lejos y entró."}},
    {"a_change", {"Contragolpe rapidísimo, los tomó mal parados.", "Recuperaron y salieron en velocidad."}},
    {"a_local", {"El local tiene la pelota, pero no le alcanza.", "Mucha posesión local, pero el marcador no lo refleja."}},
    {"a_away", {"La visita maneja la pelota.", "El visitante domina la posesión."}},
    {"a_home_shots", {"El local remata mucho, pero el gol no llega."}},
    {"a_away_shots", {"La visita llega más seguido al arco."}},
    {"steal", {"¡Se la roba!", "¡Recupera la pelota!", "¡Buena recuperación!"}},
    {"breakaway", {"¡Sale la contra!", "¡Contragolpe peligroso!", "¡Van en velocidad!"}},
    {"run", {"¡Se va en carrera!", "¡Arranca con todo!", "¡Qué velocidad!"}},
    {"near", {"¡Se acerca al arco!", "¡Llega con peligro!", "¡Cuidado, está cerca!"}},
    {"edge", {"¡Está en zona de gol!", "¡Frente al arco, atención!"}},
    {"side_l", {"Está por la izquierda.", "La recibe por el costado izquierdo."}},
    {"side_r", {"Está por la derecha.", "La recibe por el costado derecho."}},
    {"restart_build", {"Salen jugando desde atrás.", "Arman desde el fondo.", "Paciencia en la salida."}},
    {"switch_field", {"¡Cambio de frente!", "Gran pase cruzado al otro lado."}},
    {"duel", {"¡Pelota dividida!", "¡Van los dos a buscarla!"}},
    {"noise", {"Se escucha fuerte la hinchada.", "Qué lindo ambiente en el estadio."}},
    {"balanced", {"Partido muy parejo.", "Ninguno se impone por ahora."}},
    {"score00", {"Sigue el cero a cero.", "Empatan sin goles."}},
    {"score10", {"Gana el local uno a cero."}},
    {"score01", {"Gana la visita uno a cero."}},
    {"score11", {"Empatan uno a uno."}},
    {"score21", {"El local se impone dos a uno."}},
    {"score12", {"La visita gana dos a uno."}},
    {"score20", {"Dos a cero para el local."}},
    {"score02", {"Dos a cero para la visita."}},
    {"score22", {"Empatados a dos goles."}},
    {"ask_draw", {"¿Qué necesitan para romper el empate?", "¿Cómo se destraba este partido?"}},
    {"ask_rain", {"¿Cómo influye la lluvia en el juego?", "¿Le cuesta el campo mojado a los equipos?"}},
    {"ask_finish", {"¿Por qué no llegan al arco?", "¿Qué les falta para rematar?"}},
    {"a_unlock", {"Tienen que arriesgar más por las bandas.", "Una pelota parada puede cambiarlo todo."}},
    {"a_finish", {"Les falta animarse a patear de media distancia.", "Falta gente en el área rival.",
                  "Tienen que llegar con más jugadores."}},
};

// Surname calls, scorer lines, club calls and club codas are built from the club tables,
// so each names its own surname or club.
std::vector<BankEntry> named_rows() {
    // Rows come out in three blocks, all touch rows, then all scorer rows, then all team rows, and
    // build keeps that order in the bank.
    std::vector<BankEntry> out;
    for (size_t i = 0; i < Squads::LAST.size(); ++i) {
        // An owned copy is made so that it can be joined with the text around it; the resulting
        // line no longer depends on the Squads entry.
        const std::string s(Squads::LAST[i]);
        out.push_back({"touch" + std::to_string(i) + "_", Lines{"Tiene la pelota " + s + ".", "Ahí va " + s + "."}});
    }
    for (size_t i = 0; i < Squads::LAST.size(); ++i) {
        const std::string s(Squads::LAST[i]);
        // One line for each surname, so select_voice can only pick index 0 and entry 4 plays
        // audio/scorer4_0.ogg. The number is the same position that the touch rows use.
        out.push_back({"scorer" + std::to_string(i) + "_", Lines{"¡Gol de " + s + "!"}});
    }
    for (size_t i = 0; i < Squads::NAMES.size(); ++i) {
        const std::string c(Squads::NAMES[i]);
        // Two lines for each club, so the narrator can avoid giving the same one twice running for
        // a key. The number is the position in Squads::NAMES, a different table from the surnames:
        // team4_ and touch4_ are unrelated.
        out.push_back({"team" + std::to_string(i) + "_", Lines{"La tiene " + c + ".", "Mueve la pelota " + c + "."}});
    }
    return out;
}

// goal_call forms these keys as "song_" plus a style, so each style it can choose needs a row
// here; without one, request finds no such key and the goal has no cry. The "song_" prefix also
// matters in deliver, which uses it to set the cry's volume and to stretch the crowd swell to the
// clip's length plus 0.28 s. Each row has a single line, so variety comes from the recent_songs
// list and not from the choice of line.
const std::vector<BankEntry> SONG_ROWS = {
    {"song_hold", {"¡Goooooooool! ¡La pelota está adentro!"}},
    {"song_wave", {"¡Gol, gol, gol! ¡Explota el estadio!"}},
    {"song_climb", {"¡Gol! ¡Gol! ¡Goooooool! ¡Increíble!"}},
    {"song_double", {"¡Gooool, gooool! ¡Es gol, es gol!"}},
    {"song_triple", {"¡Gol, gol, gol, gol! ¡No lo puedo creer!"}},
    {"song_answer", {"¡Goool! ¡Y el marcador vuelve a moverse!"}},
    {"song_finish", {"¡Gooooool! ¡Sobre el final, qué momento!"}},
    {"song_strike", {"¡Gooool! ¡Qué manera de definir!"}},
};

// Separate from the team rows although it walks the same club table, because these lines announce
// a goal and stand after the songs in the bank.
std::vector<BankEntry> club_codas() {
    std::vector<BankEntry> out;
    for (size_t i = 0; i < Squads::NAMES.size(); ++i) {
        // The same position in Squads::NAMES gives both numbers, so club 2 is team2_ on the ball
        // and ofclub2_ after a goal.
        out.push_back({"ofclub" + std::to_string(i) + "_", Lines{"¡Gol de " + std::string(Squads::NAMES[i]) + "!"}});
    }
    return out;
}

// The first nine rows are the follow-ups goal_call picks by score, timing and personal count, so
// their keys must match the strings there. Further down, the text "tl_" inside a key has an
// effect: deliver marks such a line as sponsored, which lets rank 4 and above fade it out, and
// "tl_play_" also sets handoff. The test looks anywhere in the key, so a_tl_play_b counts as well,
// and a new key for an ordinary line must not contain "tl_".
const std::vector<BankEntry> FIXED_TAIL = {
    {"opener", {"Se abre el marcador.", "Primer gol del partido."}},
    {"draw_level", {"¡Llega el empate!", "¡Igualan el marcador!"}},
    {"in_front", {"Se ponen arriba en el marcador.", "Pasan al frente."}},
    {"late_lead", {"¡En los minutos finales, se ponen arriba!", "¡Gol agónico para pasar adelante!"}},
    {"late_draw", {"¡Empatan sobre la hora!", "¡Igualdad en el final!"}},
    {"reduce", {"Descuentan en el marcador.", "Acortan distancias."}},
    {"more", {"Amplían la ventaja.", "Otro más, se escapan en el marcador."}},
    {"brace", {"¡Su segundo gol del partido!", "¡Doblete!"}},
    {"treble", {"¡Triplete! ¡Tres goles en el partido!", "¡Se lleva la pelota a casa, tres goles!"}},
    {"ht_nil", {"Descanso sin goles."}},
    {"ht_tied", {"Empate al descanso."}},
    {"ht_home", {"El local gana al descanso."}},
    {"ht_away", {"La visita gana al descanso."}},
    {"ht_open", {"Así llegó el primer gol."}},
    {"ht_equal", {"Así llegó el empate."}},
    {"ht_again", {"Así se pusieron adelante."}},
    {"ht_more", {"Así aumentaron la ventaja."}},
    {"ht_less", {"Así llegó el descuento."}},
    {"ht_own", {"Un gol en contra, mala suerte."}},
    {"ht_pen", {"Así fue el penal."}},
    {"a_ht_quiet", {"Primer tiempo de mucho estudio."}},
    {"a_ht_nil", {"Falta puntería, ninguno pudo marcar."}},
    {"a_ht_close", {"Muy parejo, cualquiera puede ganarlo."}},
    {"a_ht_clear", {"Hay una diferencia clara en el marcador."}},
    {"a_ht_draw", {"Empate con goles, todo abierto para el segundo tiempo."}},
    {"a_ht_home", {"El local tuvo más la pelota, pero va abajo."}},
    {"a_ht_away", {"La visita tuvo más la pelota, pero va perdiendo."}},
    {"a_ht_goals", {"Tiempo de muchos goles, gran espectáculo."}},
    {"tl_play_a", {"Este partido llega gracias a Teluvia, fibra hasta tu casa."}},
    {"a_tl_play_b", {"Con Teluvia no te perdés ni una jugada."}},
    {"tl_play_c", {"Teluvia acompaña la transmisión con la mejor señal."}},
    {"a_tl_play_d", {"Con la fibra de Teluvia se ve todo más rápido."}},
    {"tl_play_e", {"Teluvia presenta este partido, internet de verdad."}},
    {"a_tl_play_f", {"Teluvia, la conexión que sí llega a tiempo."}},
    {"a_tl_end_a", {"Gracias a Teluvia por acompañarnos hoy."}},
    {"tl_end_b", {"Teluvia te trajo este partido, hasta la próxima."}},
    {"a_tl_end_c", {"Nos despedimos con Teluvia, fibra para todos."}},
    {"tl_end_d", {"Esto fue gracias a Teluvia, la fibra del fútbol."}},
    {"a_tl_end_e", {"Teluvia nos acompañó en toda la transmisión."}},
    {"tl_end_f", {"Hasta la próxima, con Teluvia siempre conectados."}},
};

// Joins the parts in bank order: fixed head, named rows, songs, club follow-ups, fixed tail.
// Lookup by key does not depend on this order unless a key occurs twice, in which case the earlier
// row is the one found.
std::vector<BankEntry> build() {
    std::vector<BankEntry> out = FIXED_HEAD;
    // The returned vector is a temporary that lives until the loop ends, so its rows can be moved
    // out without copying their strings. The constant tables below have to be copied.
    for (auto& e : named_rows()) out.push_back(std::move(e));
    for (const auto& e : SONG_ROWS) out.push_back(e);
    for (auto& e : club_codas()) out.push_back(std::move(e));
    for (const auto& e : FIXED_TAIL) out.push_back(e);
    return out;
}

}  // namespace

// Must stay below FIXED_HEAD, SONG_ROWS and FIXED_TAIL: objects in one source file are initialised
// from top to bottom, and build would otherwise read tables not yet constructed. The extern
// declaration in lines.h is what makes this constant visible to other files, since a const at
// namespace scope is otherwise private to its own.
const std::vector<BankEntry> BANK = build();

// The pointer refers to the row inside BANK, not to a copy, so callers may keep it for as long as
// the program runs and must not free it.
const std::vector<std::string>* bank_lines(std::string_view key) {
    // Filled by the first call and then reused; the language guarantees that concurrent first
    // calls build it once. That first call must not come from another file's static initialiser,
    // because BANK may not be constructed by then.
    static const std::unordered_map<std::string_view, const std::vector<std::string>*> index = [] {
        std::unordered_map<std::string_view, const std::vector<std::string>*> m;
        // The loop variable has to be a reference: the map holds a view of the key and the address
        // of the lines, and both would dangle if they pointed into a copy. emplace leaves an
        // existing entry alone, so the first of two equal keys wins.
        for (const BankEntry& e : BANK) m.emplace(e.key, &e.lines);
        return m;
    }();
    // The match is exact and case-sensitive: "shot" is found, while "Shot" and "shot0" are not.
    auto it = index.find(key);
    // Null is an ordinary answer here. request, report and load_bank_clip all test for it and
    // quietly give up.
    return it == index.end() ? nullptr : it->second;
}

}  // namespace zarvo
