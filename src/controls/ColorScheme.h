#pragma once
// The colour scheme: one colour per key of section "ColorScheme", read from the settings ini file
// (the default scheme) or from a scheme file in the program's folder. Screens read the colours of
// the one current scheme (AppColorScheme) when they apply their colours.

#include <QList>
#include <QString>
#include <array>
#include <vector>

#include "store/Colors.h"
#include "store/LBIniFile.h"

// The keys of a scheme, in the order in which they are read and written.
enum TSchemeColor : int {
    scMain,
    scBackGround,
    scViewBar,
    scViewBarSelected,
    scViewBarActive,
    scPanel,
    scPanelHeader,
    scPanelHeaderFont,
    scDialogPanel,
    scDialogHeader,
    scReportToolbar,
    scChart,
    scChartHeader,
    scCenterGridTitle,
    scCenterGridHighLight,
    scEditGridBackGround,
    scEditGridHeader,
    scEditGridOdd,
    scEditGridEven,
    scEditGridHighLight,
    scBrowseGridBackGround,
    scBrowseGridHeader,
    scBrowseGridOdd,
    scBrowseGridEven,
    scBrowseGridHighLight,
    scCaptionBar,       // "CFM1_CaptionBar"
    scToolBar,          // "CFM1_ToolBar"
    scInactiveToolBar,  // "CFM1_InactiveToolBar"
    scColorCount
};

// The colours of a grid.
struct TGridColors {
    TColor BackGround = 0;
    TColor Header = 0;
    TColor Odd = 0;
    TColor Even = 0;
    TColor HighLight = 0;
    bool operator==(const TGridColors &) const = default;
};

// The colours of a page style: its caption panel, its tool panel and the inactive tab of a report.
struct TColorStyle {
    TColor CaptionBar = 0;
    TColor ToolBar = 0;
    TColor InactiveToolBar = 0;
    bool operator==(const TColorStyle &) const = default;
};

// A scheme file found in the program's folder.
struct TSchemeFile {
    QString Name; // its "SchemeName"
    QString Path;
};

class TColorScheme
{
public:
    // The only page style there is; every style number asks for it.
    static constexpr int ChildFormStyle = 1;

    // Starts with the defaults, then loads the scheme file (the settings ini file when the settings
    // resolved the choice to it). settingsIni is the settings' ini object; it must outlive the scheme.
    TColorScheme(TLBIniFile &settingsIni, const QString &schemeFile);

    // False, with the colours unchanged, when the file does not exist.
    bool LoadFromFile(const QString &path);
    // Defaults, then every key of section "ColorScheme" of ini (each falling back to its default).
    void LoadFromIni(TLBIniFile &ini);
    void SetDefaults();

    TColor Color(TSchemeColor key) const { return m_colors[size_t(key)]; }
    void SetColor(TSchemeColor key, TColor value);

    TGridColors GetEditGridColors() const;
    TGridColors GetBrowseGridColors() const;
    void SetEditGridColors(const TGridColors &colors);
    void SetBrowseGridColors(const TGridColors &colors);
    // Every style number (pages pass their page code) answers the one style.
    TColorStyle GetChildFormColors(int style) const;
    void SetChildFormColors(int style, const TColorStyle &colors);

    // The key name and the default of a colour.
    static QString KeyName(TSchemeColor key);
    static TColor DefaultColor(TSchemeColor key);

    // The "*.ini" files in folder whose section "ColorScheme" has a non-blank "SchemeName", sorted by
    // name, "|" and path (plain ordinal order).
    static QList<TSchemeFile> FindSchemeFiles(const QString &folder);

    static const QString Section; // "ColorScheme"

private:
    TColor ReadSchemeColor(TSchemeColor key) const;
    void WriteSchemeColor(TSchemeColor key, TColor value);
    void Store(TSchemeColor key, TColor value);
    void StoreGrid(const TSchemeColor (&keys)[5], const TGridColors &colors);

    TLBIniFile &m_settingsIni;
    TLBIniFile *m_ini; // the ini being read; the settings ini outside a load
    std::array<TColor, scColorCount> m_colors{};
};

// The program's current scheme, created and freed by the main window; nullptr before.
extern TColorScheme *AppColorScheme;
// A colour of the current scheme, or the key's default while there is none; the same for the grids.
TColor SchemeColor(TSchemeColor key);
// The colours of a chart's slices or bars, each clearly apart from its neighbours: the scheme's own
// strong colours (grid highlight, caption bar, chart header) between hues that go with them.
std::vector<TColor> SchemeChartColors();
TGridColors SchemeEditGridColors();
TGridColors SchemeBrowseGridColors();
