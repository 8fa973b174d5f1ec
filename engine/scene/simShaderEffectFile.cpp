/*
 * Parses the text of an effect file and assembles the complete shader source of each pass; nothing
 * is compiled here. parse goes through the text line by line: a line starting with "@" goes to
 * _directive, which checks it against what came before and may open a program block, and other
 * lines are added to the open block. The blocks collect in raw, and only when the whole text has
 * passed the checks does parse join them with the generated declarations into techniques. The
 * first error ends the parse, with its message in errors.
 */
#include "engine/scene/simShaderEffectFile.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

using param = simShaderEffectFile::parameter;

// A matrix given no default becomes the identity, whose diagonal is elements 0, 5, 10 and 15.
param global(const char* name, simShaderEffectFile::parameterType type, std::initializer_list<float> defaults = {},
             int stage = 0) {
    param p;
    p.name = name;
    p.type = type;
    int i = 0;
    for (float f : defaults) p.defaults[i++] = f;
    if (type == simShaderEffectFile::typeMatrix && defaults.size() == 0)
        p.defaults[0] = p.defaults[5] = p.defaults[10] = p.defaults[15] = 1.0f;
    p.stage = stage;
    return p;
}

// simShaderEffect looks up many of these by exact spelling, so a rename has to be made in both
// places. The texture names do not follow the stage numbers: stages 1 and 2 belong to envMapTex
// and shadowMapTex, so tex1 sits on stage 3 and tex5 on stage 7.
std::vector<param> makeGlobals() {
    using f = simShaderEffectFile;
    return {
        // Set after every world transform and for each camera.
        global("g_worldMatrix", f::typeMatrix), global("g_viewProjMatrix", f::typeMatrix),
        global("g_worldViewProjMatrix", f::typeMatrix), global("g_camera_position", f::typeFloat4, {0, 0, 0, 1}),
        global("g_camera_lookVector", f::typeFloat4, {0, 0, 1, 0}),
        // The scene's first light, once per frame.
        global("g_light_position", f::typeFloat4, {0, 0, 0, 1}), global("g_light_direction", f::typeFloat4, {0, -1, 0, 0}),
        global("g_light_diffuse", f::typeFloat4, {1, 1, 1, 1}), global("g_light_ambient", f::typeFloat4, {0, 0, 0, 1}),
        global("g_light_specular", f::typeFloat4, {0, 0, 0, 1}), global("g_pixelAspectRatio", f::typeFloat, {0.75f}),
        global("g_light_viewMatrix", f::typeMatrix), global("g_light_viewProjMatrix", f::typeMatrix),
        global("g_shadow_mapSize", f::typeFloat), global("g_shadow_mapTexelSize", f::typeFloat),
        global("g_shadowerTransform", f::typeMatrix), global("g_light_farPlane", f::typeFloat),
        global("g_mShadowMap", f::typeMatrix),
        // The current material, when the effect is begun.
        global("g_currentMaterial_diffuse", f::typeFloat4, {1, 1, 1, 1}),
        global("g_currentMaterial_ambient", f::typeFloat4, {0, 0, 0, 1}),
        global("g_currentMaterial_emissive", f::typeFloat4, {0, 0, 0, 1}),
        global("g_currentMaterial_specular", f::typeFloat4, {0, 0, 0, 1}),
        global("g_currentMaterial_transparency", f::typeFloat, {1}),
        global("g_currentMaterial_incandescance", f::typeFloat), global("g_currentMaterial_specularRolloff", f::typeFloat),
        global("g_currentMaterial_eccentricity", f::typeFloat), global("g_currentMaterial_reflectivity", f::typeFloat),
        global("g_currentMaterial_glow", f::typeFloat),
        // Per range and per leaf.
        global("gColourMultiplier", f::typeFloat4, {1, 1, 1, 1}), global("g_userDataA", f::typeFloat),
        // The glow blur.
        global("g_pixelRatio_x", f::typeFloat), global("g_pixelRatio_y", f::typeFloat),
        // The textures, on the stages the renderer's state cache binds them to.
        global("tex0", f::typeTexture2D, {}, 0), global("tex1", f::typeTexture2D, {}, 3),
        global("tex2", f::typeTexture2D, {}, 4), global("tex3", f::typeTexture2D, {}, 5),
        global("tex4", f::typeTexture2D, {}, 6), global("tex5", f::typeTexture2D, {}, 7),
        global("envMapTex", f::typeTextureCube, {}, 1), global("shadowMapTex", f::typeTexture2D, {}, 2),
    };
}

// Parameter names are pasted into the shader source as uniforms, so only names of 1 to 64 letters,
// digits and underscores that do not start with a digit pass. The casts to unsigned char are
// needed because the character functions are undefined for negative values.
bool isIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    // GLSL keeps names beginning "gl_" and the layer's "gfx" names for itself.
    return s.compare(0, 3, "gl_") != 0 && s.compare(0, 3, "gfx") != 0;
}

// Runs of spaces and tabs separate words and give no empty ones. Comments are not recognised, so
// "@pass // first" yields three words and _directive rejects it.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a finite number, written with a point whatever the locale. "1.5f" fails
// because reading stops before the end, "+1" because from_chars takes no plus sign, and "inf"
// because of the last test.
bool parseFloat(const std::string& word, float& out) {
    const char* end = word.data() + word.size();
    auto result = std::from_chars(word.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

const char* glslType(simShaderEffectFile::parameterType type) {
    switch (type) {
        case simShaderEffectFile::typeFloat: return "float";
        case simShaderEffectFile::typeFloat2: return "vec2";
        case simShaderEffectFile::typeFloat3: return "vec3";
        case simShaderEffectFile::typeFloat4: return "vec4";
        case simShaderEffectFile::typeMatrix: return "mat4";
        case simShaderEffectFile::typeTexture2D: return "sampler2D";
        case simShaderEffectFile::typeTextureCube: return "samplerCube";
    }
    return "float";
}

}  // namespace

const std::vector<simShaderEffectFile::parameter>& simShaderEffectFile::engineGlobals() {
    static const std::vector<parameter> globals = makeGlobals();
    return globals;
}

// The numeric value of any other type is used as its component count, so the enumerators must keep
// those values.
int simShaderEffectFile::componentCount(parameterType type) {
    if (type == typeTexture2D || type == typeTextureCube) return 0;
    return static_cast<int>(type);
}

// The result points into techniques, so the next parse invalidates it.
const simShaderEffectFile::technique* simShaderEffectFile::findTechnique(const std::string& name) const {
    for (const auto& t : techniques)
        if (t.name == name) return &t;
    return nullptr;
}

const simShaderEffectFile::parameter* simShaderEffectFile::findParameter(const std::string& name) const {
    for (const auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

void simShaderEffectFile::_error(int line, const std::string& message) {
    errors += fileName + "(" + std::to_string(line) + "): " + message + "\n";
}

// Handles one "@" line, whose first word is certain to exist because parse has seen the "@". The
// checks lean on what earlier lines left behind: sawHeader, sawPrelude and whether raw holds a
// technique or a pass yet. False means that an error has been recorded and the parse must stop.
bool simShaderEffectFile::_directive(const std::vector<std::string>& w, int line) {
    const std::string& d = w[0];
    if (!sawHeader) {
        if (d != "@effect") {
            _error(line, "the file must begin with \"@effect 1\"");
            return false;
        }
        if (w.size() != 2 || w[1] != "1") {
            _error(line, "unsupported effect file version");
            return false;
        }
        sawHeader = true;
        return true;
    }
    if (d == "@effect") {
        _error(line, "\"@effect\" appears twice");
        return false;
    }
    if (d == "@param" || d == "@texture") {
        if (!raw.empty()) {
            _error(line, "parameters must come before the first technique");
            return false;
        }
        parameter p;
        if (d == "@param") {
            static const std::pair<const char*, parameterType> types[] = {
                {"float", typeFloat}, {"float2", typeFloat2}, {"float3", typeFloat3}, {"float4", typeFloat4},
                {"float4x4", typeMatrix}};
            if (w.size() < 3) {
                _error(line, "\"@param\" needs a type and a name");
                return false;
            }
            bool known = false;
            for (const auto& t : types)
                if (w[1] == t.first) {
                    p.type = t.second;
                    known = true;
                }
            if (!known) {
                _error(line, "unknown parameter type \"" + w[1] + "\"");
                return false;
            }
            p.name = w[2];
            int n = componentCount(p.type);
            // The four words before the numbers are the directive, the type, the name and "=".
            // "@param float3 tint = 1 0.5 0" has 7 words, and 7 - 4 = 3 matches the type; "@param
            // float3 tint = 1" leaves 1 and is refused.
            if (w.size() > 3) {
                if (w[3] != "=" || static_cast<int>(w.size()) - 4 != n) {
                    _error(line, "the default of \"" + p.name + "\" needs \"=\" and " + std::to_string(n) + " numbers");
                    return false;
                }
                for (int i = 0; i < n; ++i)
                    if (!parseFloat(w[4 + i], p.defaults[i])) {
                        _error(line, "\"" + w[4 + i] + "\" is not a number");
                        return false;
                    }
            } else if (p.type == typeMatrix) {
                p.defaults[0] = p.defaults[5] = p.defaults[10] = p.defaults[15] = 1.0f;
            }
        } else {
            if (w.size() != 4 || (w[1] != "2d" && w[1] != "cube")) {
                _error(line, "\"@texture\" needs 2d or cube, a name and a stage");
                return false;
            }
            p.type = w[1] == "2d" ? typeTexture2D : typeTextureCube;
            p.name = w[2];
            if (w[3].size() != 1 || w[3][0] < '0' || w[3][0] > '7') {
                _error(line, "texture stage \"" + w[3] + "\" is not 0 to 7");
                return false;
            }
            p.stage = w[3][0] - '0';
        }
        if (!isIdentifier(p.name)) {
            _error(line, "\"" + p.name + "\" is not a valid parameter name");
            return false;
        }
        // The engine globals fill the front of parameters and are replaced in place, so a position
        // below their count identifies one. Such a name may be declared again with the same type,
        // and for a texture the same stage; the new entry then takes over, default included. A
        // name of the file's own may appear only once.
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (parameters[i].name != p.name) continue;
            bool global = i < engineGlobals().size();
            if (!global || parameters[i].type != p.type || (p.type >= typeTexture2D && parameters[i].stage != p.stage)) {
                _error(line, global ? "\"" + p.name + "\" is an engine global of another type"
                                    : "parameter \"" + p.name + "\" is declared twice");
                return false;
            }
            parameters[i] = p;  // an engine global with a default of the file's own
            return true;
        }
        parameters.push_back(p);
        return true;
    }
    if (d == "@prelude") {
        if (w.size() != 1 || sawPrelude || !raw.empty()) {
            _error(line, "\"@prelude\" must appear once, alone, before the first technique");
            return false;
        }
        sawPrelude = true;
        block = blockPrelude;
        preludeLine = line + 1;
        return true;
    }
    if (d == "@technique") {
        if (w.size() != 2 || !isIdentifier(w[1])) {
            _error(line, "\"@technique\" needs one valid name");
            return false;
        }
        for (const auto& t : raw)
            if (t.name == w[1]) {
                _error(line, "technique \"" + w[1] + "\" is declared twice");
                return false;
            }
        raw.push_back({w[1], line, {}});
        return true;
    }
    if (d == "@pass") {
        if (w.size() != 1 || raw.empty()) {
            _error(line, "\"@pass\" must follow a technique");
            return false;
        }
        // The pass starts without programs; whether both arrived is checked at the end of parse,
        // since they may come in either order.
        rawPass p;
        p.line = line;
        raw.back().passes.push_back(p);
        return true;
    }
    if (d == "@vertex" || d == "@fragment") {
        if (w.size() != 1 || raw.empty() || raw.back().passes.empty()) {
            _error(line, "\"" + d + "\" must follow a pass");
            return false;
        }
        rawPass& p = raw.back().passes.back();
        bool vertex = d == "@vertex";
        if (vertex ? p.hasVertex : p.hasFragment) {
            _error(line, "the pass already has a " + std::string(vertex ? "vertex" : "fragment") + " program");
            return false;
        }
        (vertex ? p.hasVertex : p.hasFragment) = true;
        (vertex ? p.vertexLine : p.fragmentLine) = line + 1;
        block = vertex ? blockVertex : blockFragment;
        return true;
    }
    _error(line, "unknown directive \"" + d + "\"");
    return false;
}

// Every parameter becomes a uniform, engine globals included, so program text can use them without
// declaring them. Only vertex programs get the inputs, whose locations are fixed; 3 and 4 are not
// used.
std::string simShaderEffectFile::_declarations(bool vertexProgram) const {
    std::string s;
    if (vertexProgram)
        s += "layout(location = 0) in vec3 inPosition;\nlayout(location = 1) in vec3 inNormal;\n"
             "layout(location = 2) in vec4 inColour;\nlayout(location = 5) in vec2 inTex0;\n"
             "layout(location = 6) in vec2 inTex1;\nlayout(location = 7) in vec2 inTex2;\n";
    for (const auto& p : parameters) s += std::string("uniform ") + glslType(p.type) + " " + p.name + ";\n";
    return s;
}

// Starts from a clean state, so one object can parse several texts in turn. The engine globals
// must be the first entries of parameters, as _directive tells them apart by position.
bool simShaderEffectFile::parse(const std::string& text, const std::string& name) {
    errors.clear();
    parameters = engineGlobals();
    prelude.clear();
    techniques.clear();
    raw.clear();
    fileName = name;
    block = blockNone;
    sawHeader = sawPrelude = false;
    preludeText.clear();
    if (text.size() > maximumFileSize) {
        _error(0, "the file is larger than 1 MB");
        return false;
    }
    int lineNumber = 0;
    size_t at = 0;
    bool ok = true;
    while (ok && at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a newline ends at the end of the text. A newline at the very end
        // adds no extra line, because at then equals the size and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) {
            _error(lineNumber, "the line holds a zero byte");
            ok = false;
            break;
        }
        size_t first = line.find_first_not_of(" \t");
        // An "@" as the first character after blanks makes a directive even inside program text,
        // so shader code cannot begin a line with it. The open block is closed first; _directive
        // opens another only for a prelude, vertex or fragment line.
        if (first != std::string::npos && line[first] == '@') {
            block = blockNone;
            ok = _directive(splitWords(line), lineNumber);
            continue;
        }
        // Outside a block only blank lines and lines starting with "//" are allowed, and this
        // holds before the header too.
        if (block == blockNone) {
            if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
            _error(lineNumber, sawHeader ? "text outside a program" : "the file must begin with \"@effect 1\"");
            ok = false;
            break;
        }
        std::string& target = block == blockPrelude ? preludeText
                              : block == blockVertex ? raw.back().passes.back().vertex
                                                     : raw.back().passes.back().fragment;
        // Every line of a block is kept, blank ones included, so that counting on from the block's
        // first line matches the file.
        target += line;
        target += '\n';
    }
    if (ok && !sawHeader) {
        _error(lineNumber, "the file must begin with \"@effect 1\"");
        ok = false;
    }
    if (ok && raw.empty()) {
        _error(lineNumber, "the effect has no technique");
        ok = false;
    }
    // Only now can a missing part be known, as a later line might still have supplied it. The
    // first gap is reported at the line of its technique or pass.
    for (const auto& t : raw) {
        if (!ok) break;
        if (t.passes.empty()) {
            _error(t.line, "technique \"" + t.name + "\" has no pass");
            ok = false;
        }
        for (const auto& p : t.passes)
            if (ok && (!p.hasVertex || !p.hasFragment)) {
                _error(p.line, "the pass needs a vertex and a fragment program");
                ok = false;
            }
    }
    // A failed parse leaves no techniques and only the engine globals as parameters, while errors
    // keeps the message for the caller.
    if (!ok) {
        raw.clear();
        parameters = engineGlobals();
        return false;
    }
    // Each program: the declarations, the shared code and its own code, with line markers so
    // that the compiler's messages name the file's lines.
    prelude = preludeText;
    std::string shared = sawPrelude ? "#line " + std::to_string(preludeLine) + "\n" + preludeText : std::string();
    std::string vertexHead = _declarations(true) + shared;
    std::string fragmentHead = _declarations(false) + shared;
    for (const auto& t : raw) {
        technique out;
        out.name = t.name;
        out.line = t.line;
        for (const auto& p : t.passes) {
            pass q;
            q.line = p.line;
            q.vertex = vertexHead + "#line " + std::to_string(p.vertexLine) + "\n" + p.vertex;
            q.fragment = fragmentHead + "#line " + std::to_string(p.fragmentLine) + "\n" + p.fragment;
            out.passes.push_back(std::move(q));
        }
        techniques.push_back(std::move(out));
    }
    raw.clear();
    return true;
}
