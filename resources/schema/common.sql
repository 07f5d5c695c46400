-- The common database "lblink.mdb": the tables every book shares, attached to each book's connection.
-- Column forms as in the book template (book.sql): amounts and fixed-point values INTEGER x 10000,
-- real-valued columns REAL, dates TEXT 'yyyy-MM-dd' (NOT NULL here: every quote has its day), texts
-- COLLATE NOCASE. The rates below are defaults of the time the rates were last set by hand (2006); the
-- online update replaces them.

PRAGMA application_id = 1413631051; -- 'TBLK'

BEGIN;

-- Default dealing fees, one row per fee kind. Fractions of the trade amount, except ZDYJ (minimum
-- commission), GHF (transfer fee per 1000 units), FJF (fixed fee per trade) and JSFSX (settlement fee
-- cap, 0 none), which are money in the security's currency.
CREATE TABLE TbTransFee (
  Type  INTEGER PRIMARY KEY,                         -- fee kind 1-10
  YJFL  REAL NOT NULL DEFAULT 0,                     -- commission
  YHSL  REAL NOT NULL DEFAULT 0,                     -- stamp duty
  JSFL  REAL NOT NULL DEFAULT 0,                     -- settlement fee
  JYGF  REAL NOT NULL DEFAULT 0,                     -- exchange levies
  ZDYJ  REAL NOT NULL DEFAULT 0,
  GHF   REAL NOT NULL DEFAULT 0,
  FJF   REAL NOT NULL DEFAULT 0,
  JSFSX REAL NOT NULL DEFAULT 0
);

-- Closing prices of listed securities (ObjType 3) and net values of funds (4) by code: on PriceDate,
-- ObjectQuant units are worth Price units of the currency object CurrType (both x 10000). A code is
-- unique within one exchange only (the Shanghai composite index and a Shenzhen share are both
-- "000001"), so a quote also names its exchange: Market 0 indexes, 1 Shenzhen, 2 Shanghai, 3 Hong
-- Kong, 4 NASDAQ, -1 not known (funds, and sources that do not say).
CREATE TABLE TBSecuPrice (
  SecuCode    TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- the security's SecuCode or the fund's Code
  PriceDate   TEXT    NOT NULL CHECK (PriceDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(PriceDate, '+0 days') IS PriceDate),
  Price       INTEGER NOT NULL DEFAULT 0,
  ObjectQuant INTEGER NOT NULL DEFAULT 10000,
  CurrType    INTEGER NOT NULL DEFAULT 1,
  ObjType     INTEGER NOT NULL DEFAULT 3,
  Market      INTEGER NOT NULL DEFAULT -1
);
-- The latest quote of every code (price cache sync), the quote of one code and day (replace).
CREATE INDEX TBSecuPrice_Code ON TBSecuPrice (ObjType, SecuCode, Market, PriceDate);
-- The quotes of one day (price updates).
CREATE INDEX TBSecuPrice_Date ON TBSecuPrice (PriceDate, ObjType);

-- Deposit rates: ARate is the annual rate in percent x 10000 (2.25 % is 22500); DepoTime the term in
-- months, 0 for the kinds without a term. DepoType: 2 活期, 10 定活两便, 20 零存整取, 25 教育储蓄,
-- 30 整存零取, 40 整存整取, 50 存本取息, 60 一天通知, 61 七天通知.
CREATE TABLE HbRate (
  CurrType INTEGER NOT NULL,                         -- the currency's trade-object id in the books
  DepoType INTEGER NOT NULL,
  DepoTime INTEGER NOT NULL,
  ARate    INTEGER NOT NULL DEFAULT 0,
  UNIQUE (CurrType, DepoType, DepoTime)
);

-- Commission up to 0.3 % (at least 5 in the trade's currency), stamp duty 0.1 % on shares, the
-- Shanghai transfer fee of 1 per 1000 shares; funds 0.25 % without stamp duty; bonds 0.02 %, at
-- least 1; B shares with the 0.05 % settlement fee, capped at 500 Hong Kong dollars in Shenzhen.
INSERT INTO TbTransFee (Type, YJFL, YHSL, JSFL, JYGF, ZDYJ, GHF, FJF, JSFSX) VALUES
  (1,  0.003,  0.001, 0,      0, 5, 1, 0, 0),      -- 沪市股票
  (2,  0.0025, 0,     0,      0, 5, 0, 0, 0),      -- 沪市基金
  (3,  0.0025, 0,     0,      0, 5, 0, 0, 0),      -- 沪投资基金
  (4,  0.0002, 0,     0,      0, 1, 0, 0, 0),      -- 沪市债券
  (5,  0.003,  0.001, 0,      0, 5, 0, 0, 0),      -- 深市股票
  (6,  0.0025, 0,     0,      0, 5, 0, 0, 0),      -- 深市基金
  (7,  0.0025, 0,     0,      0, 5, 0, 0, 0),      -- 深投资基金
  (8,  0.0002, 0,     0,      0, 1, 0, 0, 0),      -- 深市债券
  (9,  0.003,  0.001, 0.0005, 0, 1, 0, 0, 0),      -- 沪市B股 (US dollars)
  (10, 0.003,  0.001, 0.0005, 0, 5, 0, 0, 500);    -- 深市B股 (Hong Kong dollars)

-- Renminbi (currency 1), the rates in force from 2006-08-19.
INSERT INTO HbRate (CurrType, DepoType, DepoTime, ARate) VALUES
  (1, 2,  0,  7200),                                 -- 活期
  (1, 40, 3,  18000), (1, 40, 6,  22500), (1, 40, 12, 25200),
  (1, 40, 24, 30600), (1, 40, 36, 36900), (1, 40, 60, 41400),
  (1, 20, 12, 18000), (1, 20, 36, 22500), (1, 20, 60, 25200),
  (1, 50, 12, 18000), (1, 50, 36, 22500), (1, 50, 60, 25200),
  (1, 30, 12, 18000), (1, 30, 36, 22500), (1, 30, 60, 25200),
  -- 定活两便: below three months the current rate, then 60 % of the fixed rate of the term reached.
  (1, 10, 3,  7200),  (1, 10, 6,  10800), (1, 10, 12, 13500),
  (1, 10, 24, 15120), (1, 10, 36, 15120),
  (1, 60, 0,  10800), (1, 61, 0,  16200),            -- 通知存款
  (1, 25, 12, 25200), (1, 25, 36, 36900), (1, 25, 72, 41400); -- 教育储蓄 at the fixed rates

-- Foreign-currency savings (cash objects 2-10): current, fixed one month to two years, seven-day
-- notice.
INSERT INTO HbRate (CurrType, DepoType, DepoTime, ARate) VALUES
  (2,  2, 0, 11500), (2,  40, 1, 18750), (2,  40, 3, 25000), (2,  40, 6, 27500), (2,  40, 12, 30000), (2,  40, 24, 30000), (2,  61, 0, 13750), -- 美元
  (3,  2, 0, 8000),  (3,  40, 1, 12500), (3,  40, 3, 18750), (3,  40, 6, 20000), (3,  40, 12, 22500), (3,  40, 24, 22500), (3,  61, 0, 8750),  -- 港元
  (4,  2, 0, 7500),  (4,  40, 1, 15000), (4,  40, 3, 17500), (4,  40, 6, 20000), (4,  40, 12, 22500), (4,  40, 24, 22500), (4,  61, 0, 10000), -- 欧元
  (5,  2, 0, 100),   (5,  40, 1, 100),   (5,  40, 3, 100),   (5,  40, 6, 200),   (5,  40, 12, 500),   (5,  40, 24, 800),   (5,  61, 0, 100),   -- 日元
  (6,  2, 0, 12500), (6,  40, 1, 25000), (6,  40, 3, 27500), (6,  40, 6, 30000), (6,  40, 12, 32500), (6,  40, 24, 32500), (6,  61, 0, 15000), -- 英镑
  (7,  2, 0, 2000),  (7,  40, 1, 5000),  (7,  40, 3, 6250),  (7,  40, 6, 7500),  (7,  40, 12, 8750),  (7,  40, 24, 10000), (7,  61, 0, 2500),  -- 瑞士法郎
  (8,  2, 0, 4000),  (8,  40, 1, 10000), (8,  40, 3, 12500), (8,  40, 6, 15000), (8,  40, 12, 17500), (8,  40, 24, 18750), (8,  61, 0, 5000),  -- 加拿大元
  (9,  2, 0, 10000), (9,  40, 1, 25000), (9,  40, 3, 27500), (9,  40, 6, 30000), (9,  40, 12, 32500), (9,  40, 24, 32500), (9,  61, 0, 12500), -- 澳大利亚元
  (10, 2, 0, 2500),  (10, 40, 1, 10000), (10, 40, 3, 11250), (10, 40, 6, 12500), (10, 40, 12, 15000), (10, 40, 24, 15000), (10, 61, 0, 3750);  -- 新加坡元

COMMIT;
