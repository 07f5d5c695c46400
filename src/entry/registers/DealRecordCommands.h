#pragma once
// The record commands every register offers: "复制记录" and "粘贴记录" of the grid menu (through the
// book's transaction clipboard) and "导出记录" of the tool bar (the grid to a workbook).

class TDealFm;

// Copies the row under the cursor; false (after "复制数据出错！") when nothing was copied.
bool CopyCurrentRecord(TDealFm &page);
// Whether the held copy may be pasted into the page's account.
bool CanPasteRecord(const TDealFm &page);
// Pastes the held copy as a new transaction of the page's account and shows it; false (after
// "粘贴数据出错！") when nothing was stored.
bool PasteRecordInto(TDealFm &page);
// Connects the grid menu's items and the export button of the page, and keeps the paste item's
// state up to date as the menu opens.
void ConnectRecordCommands(TDealFm &page);
