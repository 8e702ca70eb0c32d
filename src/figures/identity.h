#pragma once
// The look of a person: face, hair, beard, skin tone, eyes, morph weights and body
// proportions, as a pure function of the person id and the player's saved choices. The
// same person looks the same in every match, screen and device; the career keeps only the
// choices. Standard library and src/base only (the face-atlas tool reads these tables too).
#include <array>
#include <cstdint>
#include <string_view>

#include "base/color.h"
#include "base/math3d.h"
#include "club/career.h"
#include "club/value.h"

namespace zarvo {

// The face record under `AppearanceProfile::face`.
struct FaceProfile {
    std::array<float, 10> weights{};  // one per scan slot: morph targets Identity::SCAN_SLOTS
    int surface = 0;                  // skin relief tile (surface mod 4, surface div 4) of a 4 x 2 grid
    std::array<float, 2> shape{};     // face-structure morph targets 29 and 30
    std::array<float, 3> beard{};     // facial hair of the skin shaders
    float spacing = 0;                // eye-spacing morph target 31 and the eye shader's spacing
    Vec4 detail;                      // complexion; w seeds the eye shader and darkens the iris
    Vec4 marks;                       // landmarks of the partner face
    std::array<int, 2> tile{};        // atlas tile (column, row) of the partner face
    bool operator==(const FaceProfile&) const = default;
};

// The appearance of one footballer or the referee.
struct AppearanceProfile {
    int64_t id = 0;       // the person id asked for
    bool hero = false;    // person 10 with its own face: the portrait texture on the full model
    int64_t look_id = 0;  // seed of the facial animation
    int style = 0;        // hair style 0..17 (11 parts the hair the other way)
    Vec4 sculpt;          // hair shaders' shaping
    Color iris;           // eye shader's iris colour
    int dye = -1;         // -1 natural, else 0..7
    int beard = 0;        // beard style 0..5; 0 means no stubble
    FaceProfile face;
    int index = 0;        // face 0..31: atlas index div 16, tile (index mod 4, (index mod 16) div 4)
    Vec4 marks;           // skin shader's landmarks
    float tone = 0;       // skin tone, 0 darkest to 1 lightest
    std::string_view cut; // the hair mesh the figure keeps, one of Identity::CUTS
    Color hue;            // hair colour in force (the dye's when dyed)
    std::array<float, 5> shape{};  // morph targets 2..6
    float stubble = 0;    // 0..0.83
    float bulk = 1;       // 0.979..1.048: width scale 1.052 x bulk
    float height = 1;     // 0.968..1.04: height scale
    Vec4 groom;           // hair shaders' grooming; y also lengthens the scalp strands by 0.12 y m
    bool operator==(const AppearanceProfile&) const = default;
};

struct Identity {
    static constexpr int FACES = 32;

    // By face index: skin tone, natural hair colour, landmarks, group.
    static constexpr std::array<float, FACES> TONES = {
        0.075f, 0.94f, 0.58f, 0.58f, 0.37f, 0.045f, 0.61f, 0.98f, 0.65f, 0.16f, 0.39f,
        0.36f,  0.54f, 0.51f, 0.96f, 0.08f, 0.81f,  0.085f, 0.46f, 0.86f, 0.6f,  0.98f,
        0.36f,  0.059f, 0.58f, 0.16f, 0.71f, 0.97f, 0.38f, 0.57f, 0.083f, 0.42f};
    static constexpr std::array<std::string_view, FACES> HAIR = {
        "181516", "6c3f29", "231b18", "161417", "211b19", "161415", "2b201b", "bc965a",
        "41291d", "191414", "191718", "161312", "332118", "271d1a", "8e6b49", "181516",
        "332722", "151416", "301f18", "974925", "1d1816", "c6a775", "251a18", "151214",
        "1b1514", "171516", "3f2c25", "a96037", "291c16", "191719", "181515", "2d2019"};
    static constexpr std::array<Vec4, FACES> MARKS = {{
        {0.372f, 0.596f, 0.759f, 6.35f}, {0.351f, 0.579f, 0.735f, 6.17f}, {0.374f, 0.608f, 0.761f, 6.06f},
        {0.356f, 0.604f, 0.754f, 5.98f}, {0.346f, 0.555f, 0.729f, 6.06f}, {0.35f, 0.587f, 0.747f, 6.18f},
        {0.325f, 0.56f, 0.706f, 5.96f},  {0.329f, 0.565f, 0.726f, 6.02f}, {0.33f, 0.552f, 0.714f, 6.42f},
        {0.331f, 0.546f, 0.73f, 6.11f},  {0.35f, 0.591f, 0.767f, 6.04f},  {0.346f, 0.573f, 0.723f, 6.35f},
        {0.343f, 0.565f, 0.727f, 5.94f}, {0.31f, 0.551f, 0.7f, 6.5f},     {0.316f, 0.564f, 0.729f, 6.15f},
        {0.326f, 0.557f, 0.745f, 6.25f}, {0.276f, 0.588f, 0.783f, 7.46f}, {0.312f, 0.57f, 0.789f, 7.7f},
        {0.3f, 0.566f, 0.767f, 7.58f},   {0.27f, 0.585f, 0.781f, 7.03f},  {0.28f, 0.59f, 0.773f, 7.12f},
        {0.28f, 0.545f, 0.749f, 7.28f},  {0.28f, 0.564f, 0.754f, 7.35f},  {0.292f, 0.588f, 0.782f, 7.62f},
        {0.271f, 0.592f, 0.791f, 7.15f}, {0.266f, 0.535f, 0.731f, 7.22f}, {0.252f, 0.58f, 0.756f, 7.24f},
        {0.27f, 0.584f, 0.778f, 7.4f},   {0.264f, 0.539f, 0.75f, 7.4f},   {0.29f, 0.582f, 0.797f, 7.12f},
        {0.272f, 0.521f, 0.721f, 7.66f}, {0.265f, 0.535f, 0.751f, 7.12f},
    }};
    static constexpr std::array<int, FACES> GROUP_OF = {0, 1, 2, 2, 2, 0, 2, 1, 2, 0, 2, 2, 2, 2, 1, 0,
                                                        4, 3, 5, 4, 5, 4, 5, 3, 5, 3, 5, 4, 5, 5, 3, 5};
    // The six face groups, each ascending; they partition the faces and never mix atlases.
    static constexpr std::array<std::array<int, 9>, 6> GROUPS = {{
        {0, 5, 9, 15, -1, -1, -1, -1, -1},
        {1, 7, 14, -1, -1, -1, -1, -1, -1},
        {2, 3, 4, 6, 8, 10, 11, 12, 13},
        {17, 23, 25, 30, -1, -1, -1, -1, -1},
        {16, 19, 21, 27, -1, -1, -1, -1, -1},
        {18, 20, 22, 24, 26, 28, 29, 31, -1},
    }};
    static constexpr std::array<int, 6> GROUP_SIZES = {4, 3, 9, 4, 4, 8};

    // The eleven hair meshes of the footballer model, by cut index.
    static constexpr std::array<std::string_view, 11> CUTS = {
        "Coils", "Sweep", "Crest", "short04", "Braids", "Crop", "Knot", "short01", "Twists", "afro01", "Waves"};
    // The eighteen hair styles: editor names, cut index, hair-shader shaping.
    static constexpr std::array<std::string_view, 18> LABELS = {
        "Rizos", "Lateral",      "Cresta",    "Rapado",    "Trenzas",    "Texturado",
        "Moño",  "Corto",        "Mechas",    "Afro",      "Ondas",      "Raya inversa",
        "Rizo alto", "Flequillo", "Afro corto", "Hacia atrás", "Cresta baja", "Mechas largas"};
    static constexpr std::array<int, 18> STYLES = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 0, 5, 9, 10, 2, 8};
    static constexpr std::array<Vec4, 18> SCULPT = {{
        {0, 0.002f, 0, 0.003f},          {0.006f, 0.003f, 0, 0.001f},   {0, 0, 0.002f, 0.001f},
        {0, 0, 0, 0},                    {0, 0, 0, 0},                  {0.002f, 0.001f, -0.002f, 0.002f},
        {0, 0, 0, 0},                    {0, 0, 0, 0},                  {0, 0.001f, 0, 0.002f},
        {0, 0.002f, 0, 0.002f},          {0.002f, 0, -0.002f, 0.002f},  {-0.006f, 0.005f, 0.004f, 0.002f},
        {-0.011f, 0.021f, 0.003f, 0.006f}, {0.005f, 0.003f, -0.014f, 0.003f}, {0.003f, -0.018f, 0.002f, 0.002f},
        {0.01f, 0.012f, 0.026f, 0.001f}, {-0.004f, -0.014f, 0.013f, 0.002f}, {0.009f, 0.013f, -0.006f, 0.005f},
    }};
    // Six beard styles: editor names and the three facial-hair parameters of the skin shaders.
    static constexpr std::array<std::string_view, 6> BEARD_NAMES = {
        "Afeitado", "Sombra", "Perilla", "Cerrada", "Bigote", "Incipiente"};
    static constexpr std::array<std::array<float, 3>, 6> BEARDS = {{
        {0.02f, 0.03f, 0}, {0.44f, 0.46f, 0.18f}, {0.07f, 0.84f, 0.72f},
        {0.89f, 0.86f, 0.47f}, {0.12f, 0.76f, 0.11f}, {0.25f, 0.16f, 0.09f},
    }};
    // Eight dyes; dye -1 is the natural colour, which the editor names NATURAL.
    static constexpr std::array<std::string_view, 8> DYE_NAMES = {
        "Negro", "Café oscuro", "Castaño", "Avellana", "Rubio", "Cobrizo", "Ceniza", "Platino"};
    static constexpr std::string_view NATURAL = "Natural";
    static constexpr std::array<std::string_view, 8> DYES = {
        "151418", "2a1d19", "493126", "795138", "ae854c", "7a3825", "675e55", "d3c5ab"};
    static constexpr std::array<std::string_view, 8> IRIS = {
        "493021", "6a452c", "553b2e", "544a31", "37251e", "665033", "465a54", "4f636d"};
    // Scan slot k drives morph target SCAN_SLOTS[k] of the full body mesh.
    static constexpr std::array<int, 10> SCAN_SLOTS = {21, 22, 24, 25, 26, 27, 28, 36, 37, 38};
    // Look ids with one fixed scan slot: {look id, slot}.
    static constexpr std::array<std::array<int, 2>, 8> INDIVIDUAL = {{
        {1, 9}, {5, 4}, {6, 3}, {8, 2}, {9, 8}, {10, 7}, {12, 6}, {17, 5}}};

    // The appearance of person `id` (generated 0..351 or a match index, bought 10000 up,
    // database 50000 + team x 32 + slot, referee 50000) with the person's choices `opts`
    // (empty for none). Every choice is wrapped into its range; nothing fails.
    static AppearanceProfile profile(int64_t id, const AppearancePrefs& opts = {});
    // The look id: SAME's entry for `id`, else `id`.
    static int64_t look_key(int64_t id);
    // The face record of look id `look`, face serial `serial` and face index `index`.
    static FaceProfile face_profile(int64_t look, int64_t serial, int index);
    // MARKS[index mod 32].
    static Vec4 marks(int index);
    // The choices of a saved `appearances` record: keys `face`, `style`, `dye`, `beard`.
    // A real truncates toward zero; a value that is not a finite whole number within 64 bits
    // counts as absent; each is wrapped into its range before it is stored.
    static AppearancePrefs prefs_from(const Value& record);
};

}  // namespace zarvo
