/*
 * Holds the colours of the current scheme, loads them from an ini file and writes changes back to
 * the settings. A load first sets the defaults, then reads each key and stores it through the same
 * setters that later changes use. The pointer m_ini says which ini is being read, and writing
 * happens only while it points at the settings. Screens ask through free functions that fall back
 * to the defaults while no scheme object exists.
 */
#include "controls/ColorScheme.h"

#include <QFileInfo>

#include "store/GbkText.h"
#include "store/platform/Folders.h"
#include "store/Utils.h"

#include <algorithm>

namespace {

// The order of the table must follow the enum, since a key is looked up by its number. A "%d" in a
// name is filled in by KeyName.
struct SchemeKey {
    const char *name;
    const char *defaultHex;
};

// Indexed by TSchemeColor.
constexpr SchemeKey schemeKeys[scColorCount] = {
    {"Main", "#C6BA9C"},
    {"BackGround", "#EFEBE7"},
    {"ViewBar", "#F7EBD6"},
    {"ViewBarSelected", "#5A7D5A"},
    {"ViewBarActive", "#DED7B5"},
    {"Panel", "#DCE6DC"},
    {"PanelHeader", "#E3EACE"},
    {"PanelHeaderFont", "#5A7D5A"},
    {"DialogPanel", "#DED7B5"},
    {"DialogHeader", "#C6BA9C"},
    {"ReportToolbar", "#F7EBD6"},
    {"Chart", "#FFFBF7"},
    {"ChartHeader", "#A59A7B"},
    {"CenterGridTitle", "#EFEFD8"},
    {"CenterGridHighLight", "#B7CAC7"},
    {"EditGridBackGround", "#FFFFFF"},
    {"EditGridHeader", "#DED7B5"},
    {"EditGridOdd", "#D6E3CE"},
    {"EditGridEven", "#FFFBF7"},
    {"EditGridHighLight", "#29699C"},
    {"BrowseGridBackGround", "#FFFFFF"},
    {"BrowseGridHeader", "#D6D3CE"},
    {"BrowseGridOdd", "#F2F0DF"},
    {"BrowseGridEven", "#FFFBF7"},
    {"BrowseGridHighLight", "#29699C"},
    {"CFM%d_CaptionBar", "#5A7D5A"},
    {"CFM%d_ToolBar", "#96B496"},
    {"CFM%d_InactiveToolBar", "#E4EDDC"},
};

// The order here is that of the members of TGridColors: gridColorsOf and StoreGrid match keys to
// members by position alone.
constexpr TSchemeColor editGridKeys[] = {scEditGridBackGround, scEditGridHeader, scEditGridOdd,
                                         scEditGridEven, scEditGridHighLight};
constexpr TSchemeColor browseGridKeys[] = {scBrowseGridBackGround, scBrowseGridHeader, scBrowseGridOdd,
                                           scBrowseGridEven, scBrowseGridHighLight};

// The getter decides the source, so the same mapping serves the current scheme, one object's
// colours and an ini being read.
template <typename Get>
TGridColors gridColorsOf(Get color, const TSchemeColor (&keys)[5])
{
    return {color(keys[0]), color(keys[1]), color(keys[2]), color(keys[3]), color(keys[4])};
}

} // namespace

const QString TColorScheme::Section = QStringLiteral("ColorScheme");
TColorScheme *AppColorScheme = nullptr;

TColor SchemeColor(TSchemeColor key)
{
    return AppColorScheme ? AppColorScheme->Color(key) : TColorScheme::DefaultColor(key);
}

TGridColors SchemeEditGridColors()
{
    return gridColorsOf(SchemeColor, editGridKeys);
}

TGridColors SchemeBrowseGridColors()
{
    return gridColorsOf(SchemeColor, browseGridKeys);
}

// The defaults come first because LoadFromFile returns without touching the colours when the file
// is missing.
TColorScheme::TColorScheme(TLBIniFile &settingsIni, const QString &schemeFile)
    : m_settingsIni(settingsIni), m_ini(&settingsIni)
{
    SetDefaults();
    LoadFromFile(schemeFile);
}

QString TColorScheme::KeyName(TSchemeColor key)
{
    QString name = QString::fromLatin1(schemeKeys[key].name);
    // With the single style 1, "CFM%d_ToolBar" becomes "CFM1_ToolBar"; names without "%d" pass
    // unchanged.
    return name.replace(QLatin1String("%d"), QString::number(ChildFormStyle));
}

TColor TColorScheme::DefaultColor(TSchemeColor key)
{
    return HexToColor(QString::fromLatin1(schemeKeys[key].defaultHex));
}

void TColorScheme::SetDefaults()
{
    for (int k = 0; k < scColorCount; ++k)
        m_colors[size_t(k)] = DefaultColor(TSchemeColor(k));
}

bool TColorScheme::LoadFromFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // Paths are made absolute so that a relative spelling is still recognised. The settings file
    // is read through its existing object, which is also what lets WriteSchemeColor write during
    // the load; a second object on the same file would miss that.
    if (IsSameText(QFileInfo(path).absoluteFilePath(), QFileInfo(m_settingsIni.FileName).absoluteFilePath())) {
        LoadFromIni(m_settingsIni);
    } else {
        TLBIniFile scheme(path);
        // The local ini object must live until the load is over, as m_ini points at it meanwhile.
        LoadFromIni(scheme);
    }
    return true;
}

// Each colour read goes through a setter and so through Store. With the settings ini this writes
// every key back, including defaults for keys it lacked; with a scheme file the settings stay
// untouched.
void TColorScheme::LoadFromIni(TLBIniFile &ini)
{
    m_ini = &ini;
    SetDefaults();
    // Relies on the enum order: the single colours come before scEditGridBackGround, while the
    // grid and page style colours after it are read in groups below. A new single colour belongs
    // before that key.
    for (int k = scMain; k < scEditGridBackGround; ++k)
        SetColor(TSchemeColor(k), ReadSchemeColor(TSchemeColor(k)));
    const auto read = [this](TSchemeColor key) { return ReadSchemeColor(key); };
    SetEditGridColors(gridColorsOf(read, editGridKeys));
    SetBrowseGridColors(gridColorsOf(read, browseGridKeys));
    SetChildFormColors(ChildFormStyle, {ReadSchemeColor(scCaptionBar), ReadSchemeColor(scToolBar),
                                        ReadSchemeColor(scInactiveToolBar)});
    // Without this reset m_ini could point at the destroyed object of LoadFromFile, and later
    // colour changes would not reach the settings.
    m_ini = &m_settingsIni;
}

TColor TColorScheme::ReadSchemeColor(TSchemeColor key) const
{
    return m_ini->ReadColor(Section, KeyName(key), DefaultColor(key));
}

void TColorScheme::WriteSchemeColor(TSchemeColor key, TColor value)
{
    // Outside a load the condition holds, so a colour changed by hand is saved to the settings
    // even when the scheme came from another file.
    if (m_ini == &m_settingsIni)
        m_settingsIni.WriteString(Section, KeyName(key), ColorToHex(value));
}

void TColorScheme::Store(TSchemeColor key, TColor value)
{
    m_colors[size_t(key)] = value;
    WriteSchemeColor(key, value);
}

void TColorScheme::SetColor(TSchemeColor key, TColor value)
{
    Store(key, value);
}

TGridColors TColorScheme::GetEditGridColors() const
{
    return gridColorsOf([this](TSchemeColor key) { return Color(key); }, editGridKeys);
}

TGridColors TColorScheme::GetBrowseGridColors() const
{
    return gridColorsOf([this](TSchemeColor key) { return Color(key); }, browseGridKeys);
}

void TColorScheme::StoreGrid(const TSchemeColor (&keys)[5], const TGridColors &c)
{
    // Same order as the key arrays; a swap here would store colours under the wrong keys.
    const TColor values[] = {c.BackGround, c.Header, c.Odd, c.Even, c.HighLight};
    for (int i = 0; i < 5; ++i)
        Store(keys[i], values[i]);
}

void TColorScheme::SetEditGridColors(const TGridColors &colors)
{
    StoreGrid(editGridKeys, colors);
}

void TColorScheme::SetBrowseGridColors(const TGridColors &colors)
{
    StoreGrid(browseGridKeys, colors);
}

TColorStyle TColorScheme::GetChildFormColors(int) const
{
    // The style number is ignored, so pages may pass any code.
    return {Color(scCaptionBar), Color(scToolBar), Color(scInactiveToolBar)};
}

void TColorScheme::SetChildFormColors(int, const TColorStyle &colors)
{
    Store(scCaptionBar, colors.CaptionBar);
    Store(scToolBar, colors.ToolBar);
    Store(scInactiveToolBar, colors.InactiveToolBar);
}

QList<TSchemeFile> TColorScheme::FindSchemeFiles(const QString &folder)
{
    QStringList files;
    ListFiles(folder, QStringLiteral("*.ini"), files);
    QList<TSchemeFile> schemes;
    for (const QString &name : files) {
        const QString path = PathJoin(folder, name);
        const QString schemeName = TLBIniFile(path).ReadStringNoDef(Section, QStringLiteral("SchemeName"));
        // An ini file without a scheme name is some other kind of file and is left out; the name
        // is kept untrimmed.
        if (!schemeName.trimmed().isEmpty())
            schemes.push_back({schemeName, path});
    }
    // The order of the sorted "name|path" texts.
    const auto sortKey = [](const TSchemeFile &s) { return s.Name + QLatin1Char('|') + s.Path; };
    // Schemes of the same name are ordered by their path, which keeps the list the same from call
    // to call.
    std::stable_sort(schemes.begin(), schemes.end(), [&](const TSchemeFile &a, const TSchemeFile &b) {
        return gbk::compare(sortKey(a), sortKey(b)) < 0;
    });
    return schemes;
}

std::vector<TColor> SchemeChartColors()
{
    // The constants are written as red, green, blue: 0xD98C3F is split into 217, 140 and 63. Three
    // entries come from the current scheme, so a caller that keeps the list must fetch it again
    // after a scheme change.
    const auto hex = [](uint32_t rgb) { return RGBToColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); };
    return {SchemeColor(scEditGridHighLight), hex(0xD98C3F), SchemeColor(scCaptionBar), hex(0xB5475A),
            SchemeColor(scChartHeader),       hex(0x7B5EA7), hex(0x3FA7A0),             hex(0xD9C13F),
            hex(0x8C8C8C)};
}
