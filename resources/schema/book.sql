-- The book template "blank4": an empty account book of structure 4.1. CreateBook copies this file,
-- so every table the program reads or writes in a book is here, with the rows a new book starts with.
--
-- Column forms (the same in every table):
--   * amounts, quantities, fixed-point prices and rates: INTEGER holding the value x 10000 (Currency);
--     other scales are named at the column (x 1000000 for the debt rates, percent x 10000 ...);
--   * real-valued columns (the program keeps a double): REAL;
--   * dates: TEXT 'yyyy-MM-dd'; timestamps: TEXT 'yyyy-MM-dd HH:mm:ss'; both checked for shape and for
--     being a real calendar day. A date every row has by its nature (a transaction's or a line's day, a
--     price's day, a rate's day, a diary day) is NOT NULL. The other dates may be unknown (a person's
--     birthday, a schedule never run, a bond without a second payment day, ...): "no date" is NULL,
--     and '' is taken as the same so that a blank edit field does not fail the write;
--   * Booleans: INTEGER 1/0, checked;
--   * ids the database assigns: INTEGER PRIMARY KEY AUTOINCREMENT (an id is never reused); ids the
--     program chooses (system rows, kind tables keyed by their owner) are plain INTEGER PRIMARY KEYs;
--   * numbers are NOT NULL DEFAULT 0 and texts NOT NULL DEFAULT '': the statements test "not in (-1)",
--     "CAcct=0" and the like, which a NULL would silently fail;
--   * texts are COLLATE NOCASE (names are compared without regard to case); lists ordered by a name say
--     COLLATE GBK in their ORDER BY, a collation only the program's connection knows, so none is named
--     here. The widths in the comments are caps in GBK bytes that the program applies before a write.
-- No foreign keys are declared: 0 means "none" and -1 "the side outside the book" in many id columns,
-- and the program deletes related rows in its own order.
-- The common database's tables (TbTransFee, TBSecuPrice, HbRate) live in lblink.mdb and never here.

PRAGMA application_id = 1413630772; -- 'TBK4'

BEGIN;

-- Per-book settings. Row 0: NameValue the version before the last upgrade, SysValue the structure
-- version; 1: NameValue the base currency's trade-object id; 2: SysValue the password verifier;
-- 3: SysValue the current budget id; 4: NameValue the home page class, SysValue its id (negative for a
-- register).
CREATE TABLE TBSystem (
  ID        INTEGER PRIMARY KEY,
  NameValue TEXT NOT NULL DEFAULT '' COLLATE NOCASE, -- 50
  SysValue  TEXT NOT NULL DEFAULT '' COLLATE NOCASE
);

-- ---------------------------------------------------------------------------------------------------
-- Transactions: three stores of the same shape (live, archived, planned). The planned header has no
-- UpdateTime and the summary columns are written in the live store only.

CREATE TABLE TBTransaction (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  TransType   INTEGER NOT NULL DEFAULT 0,            -- kind 0-52 (TBTransType)
  Price       REAL    NOT NULL DEFAULT 0,            -- unit price or exchange rate, 4 decimals
  PersonID    INTEGER NOT NULL DEFAULT 0,            -- TBPerson; 0 none
  Description TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 100
  FIID        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- id of a downloaded record; '' by hand
  Commission  INTEGER NOT NULL DEFAULT 0,            -- amount
  TotalFee    INTEGER NOT NULL DEFAULT 0,            -- amount, whole cents
  TDate       TEXT    NOT NULL CHECK (TDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(TDate, '+0 days') IS TDate),
  UpdateTime  TEXT    CHECK (UpdateTime IS NULL OR UpdateTime = '' OR (UpdateTime GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' AND datetime(UpdateTime, '+0 seconds') IS UpdateTime)),
  CategoryID  INTEGER NOT NULL DEFAULT 0,            -- header category; -1 split
  AcctNo1     INTEGER NOT NULL DEFAULT 0,
  AcctNo2     INTEGER NOT NULL DEFAULT 0,
  Sum1        INTEGER NOT NULL DEFAULT 0,            -- amount with AcctNo1
  Sum2        INTEGER NOT NULL DEFAULT 0,            -- amount with AcctNo2
  AssetID1    INTEGER NOT NULL DEFAULT 0,            -- trade object with AcctNo1
  AssetID2    INTEGER NOT NULL DEFAULT 0             -- trade object with AcctNo2
);
-- Registers: the transactions with an account on either side within two dates (an OR over both).
CREATE INDEX TBTransaction_Acct1Date ON TBTransaction (AcctNo1, TDate);
CREATE INDEX TBTransaction_Acct2Date ON TBTransaction (AcctNo2, TDate);
-- Date bounds of the book, settlement.
CREATE INDEX TBTransaction_Date ON TBTransaction (TDate);

CREATE TABLE TBOldTransaction (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  TransType   INTEGER NOT NULL DEFAULT 0,
  Price       REAL    NOT NULL DEFAULT 0,
  PersonID    INTEGER NOT NULL DEFAULT 0,
  Description TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 100
  FIID        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  Commission  INTEGER NOT NULL DEFAULT 0,
  TotalFee    INTEGER NOT NULL DEFAULT 0,
  TDate       TEXT    NOT NULL CHECK (TDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(TDate, '+0 days') IS TDate),
  UpdateTime  TEXT    CHECK (UpdateTime IS NULL OR UpdateTime = '' OR (UpdateTime GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' AND datetime(UpdateTime, '+0 seconds') IS UpdateTime)),
  CategoryID  INTEGER NOT NULL DEFAULT 0,
  AcctNo1     INTEGER NOT NULL DEFAULT 0,
  AcctNo2     INTEGER NOT NULL DEFAULT 0,
  Sum1        INTEGER NOT NULL DEFAULT 0,
  Sum2        INTEGER NOT NULL DEFAULT 0,
  AssetID1    INTEGER NOT NULL DEFAULT 0,
  AssetID2    INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE TBPlanTransaction (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  TransType   INTEGER NOT NULL DEFAULT 0,
  Price       REAL    NOT NULL DEFAULT 0,
  PersonID    INTEGER NOT NULL DEFAULT 0,
  Description TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 100
  FIID        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  Commission  INTEGER NOT NULL DEFAULT 0,
  TotalFee    INTEGER NOT NULL DEFAULT 0,
  TDate       TEXT    NOT NULL CHECK (TDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(TDate, '+0 days') IS TDate),
  CategoryID  INTEGER NOT NULL DEFAULT 0,
  AcctNo1     INTEGER NOT NULL DEFAULT 0,
  AcctNo2     INTEGER NOT NULL DEFAULT 0,
  Sum1        INTEGER NOT NULL DEFAULT 0,
  Sum2        INTEGER NOT NULL DEFAULT 0,
  AssetID1    INTEGER NOT NULL DEFAULT 0,
  AssetID2    INTEGER NOT NULL DEFAULT 0
);

-- Statement lines; read back in ID order, which is the order they were written in.
CREATE TABLE TBStatement (
  ID            INTEGER PRIMARY KEY AUTOINCREMENT,
  TransID       INTEGER NOT NULL DEFAULT 0,
  AcctID        INTEGER NOT NULL DEFAULT 0,          -- -1 counter line, 0 unset
  CategoryID    INTEGER NOT NULL DEFAULT 0,
  TransObjectID INTEGER NOT NULL DEFAULT 0,
  Amount        INTEGER NOT NULL DEFAULT 0,          -- signed quantity x 10000
  Cost          INTEGER NOT NULL DEFAULT 0,          -- amount
  ESum          INTEGER NOT NULL DEFAULT 0,          -- amount: cash of a trade, on its first line
  TransDate     TEXT    NOT NULL CHECK (TransDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(TransDate, '+0 days') IS TransDate)
);
-- The lines of a transaction (load, rewrite, delete; ordered by the rowid ID inside the index).
CREATE INDEX TBStatement_Trans ON TBStatement (TransID);
-- The balance of every (account, object) pair at opening (sum of Amount and Cost, and of Amount up to
-- today), and the date-bounded sums and walks of one pair (balance before a date, moving-average cost,
-- quantity before a stock check): covering, so no row is read from the table.
CREATE INDEX TBStatement_AcctObjDate ON TBStatement (AcctID, TransObjectID, TransDate, Amount, Cost);
-- Registers and statistics: the lines of an account within two dates; the account's last date; a
-- register's sums and running balances: each transaction's lines of the account one after the other
-- with their amounts, covering, so no line is read from the table.
CREATE INDEX TBStatement_AcctDate ON TBStatement (AcctID, TransDate, TransID, TransObjectID, Amount);
-- Statistics over every account: the lines within two dates, walked in date and transaction order
-- so that their transactions are read page after page, and the daily report's lines come in its
-- order without a sort; covering, so no line is read from the table.
CREATE INDEX TBStatement_DateLines ON TBStatement (TransDate, TransID, AcctID, TransObjectID, CategoryID, Amount);
-- The lines of a trade object (is it in use, objects with lines) by date.
CREATE INDEX TBStatement_ObjDate ON TBStatement (TransObjectID, TransDate);

CREATE TABLE TBOldStatement (
  ID            INTEGER PRIMARY KEY AUTOINCREMENT,
  TransID       INTEGER NOT NULL DEFAULT 0,
  AcctID        INTEGER NOT NULL DEFAULT 0,
  CategoryID    INTEGER NOT NULL DEFAULT 0,
  TransObjectID INTEGER NOT NULL DEFAULT 0,
  Amount        INTEGER NOT NULL DEFAULT 0,
  Cost          INTEGER NOT NULL DEFAULT 0,
  ESum          INTEGER NOT NULL DEFAULT 0,
  TransDate     TEXT    NOT NULL CHECK (TransDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(TransDate, '+0 days') IS TransDate)
);
CREATE INDEX TBOldStatement_Trans ON TBOldStatement (TransID);
CREATE INDEX TBOldStatement_Acct ON TBOldStatement (AcctID);

CREATE TABLE TBPlanStatement (
  ID            INTEGER PRIMARY KEY AUTOINCREMENT,
  TransID       INTEGER NOT NULL DEFAULT 0,
  AcctID        INTEGER NOT NULL DEFAULT 0,
  CategoryID    INTEGER NOT NULL DEFAULT 0,
  TransObjectID INTEGER NOT NULL DEFAULT 0,
  Amount        INTEGER NOT NULL DEFAULT 0,
  Cost          INTEGER NOT NULL DEFAULT 0,
  ESum          INTEGER NOT NULL DEFAULT 0,
  TransDate     TEXT    NOT NULL CHECK (TransDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(TransDate, '+0 days') IS TransDate)
);
CREATE INDEX TBPlanStatement_Trans ON TBPlanStatement (TransID);
CREATE INDEX TBPlanStatement_Acct ON TBPlanStatement (AcctID);

-- The transaction kinds and their display names (registers, lists, reports).
CREATE TABLE TBTransType (
  ID   INTEGER PRIMARY KEY,
  Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE
);

-- ---------------------------------------------------------------------------------------------------
-- Accounts

CREATE TABLE TBAcctType (
  ID   INTEGER PRIMARY KEY,                          -- AcctType 1-13
  Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE
);

CREATE TABLE TBStdAcct (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  Name        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE UNIQUE, -- 50, trimmed
  AcctType    INTEGER NOT NULL DEFAULT 0,            -- 1-13
  CAcct       INTEGER NOT NULL DEFAULT 0,            -- linked capital account; 0 none
  CurrType    INTEGER NOT NULL DEFAULT 0,            -- currency trade object
  Description TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 100
  Owner       INTEGER NOT NULL DEFAULT 0,            -- TBPerson; 0 none
  HideFlag    INTEGER NOT NULL DEFAULT 0 CHECK (HideFlag IN (0, 1)),
  Finished    INTEGER NOT NULL DEFAULT 0 CHECK (Finished IN (0, 1)),
  WriteOff    INTEGER NOT NULL DEFAULT 0 CHECK (WriteOff IN (0, 1))
);

-- Bank details: one row per account (AcctID) or per account group (GroupID), never both.
CREATE TABLE TBAcctDetail (
  AcctID        INTEGER UNIQUE,
  GroupID       INTEGER UNIQUE,
  InstitutionID INTEGER NOT NULL DEFAULT 0,          -- TBPerson of kind 2
  AcctNo        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 25
  CardNo        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 25
  ClientNo      TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20
  Rate          REAL    NOT NULL DEFAULT 0,          -- percent
  Contact       TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 50
  Tele          TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20
  BankID        INTEGER NOT NULL DEFAULT 0,          -- the online bank's plug-in id
  IsOnline      INTEGER NOT NULL DEFAULT 0 CHECK (IsOnline IN (0, 1)),
  Password      TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20, online-banking password
  Note          TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 200
  CHECK ((AcctID IS NULL) <> (GroupID IS NULL))
);

-- Online state: one row per account or per group, never both.
CREATE TABLE TBAcctState (
  ID               INTEGER PRIMARY KEY AUTOINCREMENT,
  AcctID           INTEGER UNIQUE,
  GroupID          INTEGER UNIQUE,
  LastDownloadDate TEXT    CHECK (LastDownloadDate IS NULL OR LastDownloadDate = '' OR (LastDownloadDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' AND datetime(LastDownloadDate, '+0 seconds') IS LastDownloadDate)),
  OnlineBalance    INTEGER NOT NULL DEFAULT 0,       -- amount
  CHECK ((AcctID IS NULL) <> (GroupID IS NULL))
);

CREATE TABLE TBAcctGroup (
  ID   INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE     -- 50, trimmed
);

CREATE TABLE TBAcctRelation (
  AcctID  INTEGER NOT NULL,
  GroupID INTEGER NOT NULL,
  PRIMARY KEY (AcctID, GroupID)
);
CREATE INDEX TBAcctRelation_Group ON TBAcctRelation (GroupID, AcctID);

-- An account's own dealing fees, one row per fee kind (the defaults are TbTransFee of lblink.mdb).
CREATE TABLE TBAcctTransFee (
  AcctID INTEGER NOT NULL,
  Type   INTEGER NOT NULL,                           -- fee kind 1-10
  YJFL   REAL NOT NULL DEFAULT 0,                    -- commission, fraction of the trade amount
  YHSL   REAL NOT NULL DEFAULT 0,                    -- stamp duty, fraction
  JSFL   REAL NOT NULL DEFAULT 0,                    -- settlement fee, fraction
  JYGF   REAL NOT NULL DEFAULT 0,                    -- exchange levies, fraction
  ZDYJ   REAL NOT NULL DEFAULT 0,                    -- minimum commission, money
  GHF    REAL NOT NULL DEFAULT 0,                    -- transfer fee per 1000 units
  FJF    REAL NOT NULL DEFAULT 0,                    -- fixed fee per trade
  JSFSX  REAL NOT NULL DEFAULT 0,                    -- settlement fee cap; 0 none
  PRIMARY KEY (AcctID, Type)
);

-- The account kinds' own rows, at most one per account.

CREATE TABLE TBCreditCardAcct (
  AcctID  INTEGER PRIMARY KEY,
  Limited INTEGER NOT NULL DEFAULT 0                 -- amount: the credit limit
);

CREATE TABLE TBDepositAcct (
  AcctID     INTEGER PRIMARY KEY,
  Type       INTEGER NOT NULL DEFAULT 0,             -- 0 整存整取 1 零存整取 2 定活两便 3 存本取息 4 整存零取 5 教育储蓄
  Term       INTEGER NOT NULL DEFAULT 0,             -- months
  InitSum    INTEGER NOT NULL DEFAULT 0,             -- amount (types 1 and 5: the monthly deposit)
  TaxDeduct  INTEGER NOT NULL DEFAULT 0 CHECK (TaxDeduct IN (0, 1)),
  EndAmount  INTEGER NOT NULL DEFAULT 0,             -- amount at maturity
  BeginDate  TEXT    CHECK (BeginDate IS NULL OR BeginDate = '' OR (BeginDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(BeginDate, '+0 days') IS BeginDate)),
  EndDate    TEXT    CHECK (EndDate IS NULL OR EndDate = '' OR (EndDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(EndDate, '+0 days') IS EndDate)),
  Yrate      REAL    NOT NULL DEFAULT 0,             -- annual rate, percent x 1000000
  InformDate INTEGER NOT NULL DEFAULT 0,             -- days of notice before maturity
  RemindFlag INTEGER NOT NULL DEFAULT 0 CHECK (RemindFlag IN (0, 1))
);

-- The term a fixed deposit was in before a maturity (kind 10) rolled it over into the next one, kept
-- with that maturity, so that deleting or changing the maturity puts the deposit back exactly (month
-- ends do not come back by subtracting months).
CREATE TABLE TBRollOver (
  TransID    INTEGER PRIMARY KEY,                    -- the maturity (TBTransaction)
  AcctID     INTEGER NOT NULL DEFAULT 0,             -- the deposit (TBDepositAcct)
  BeginDate  TEXT    CHECK (BeginDate IS NULL OR BeginDate = '' OR (BeginDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(BeginDate, '+0 days') IS BeginDate)),
  EndDate    TEXT    CHECK (EndDate IS NULL OR EndDate = '' OR (EndDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(EndDate, '+0 days') IS EndDate)),
  InitSum    INTEGER NOT NULL DEFAULT 0,             -- amount
  EndAmount  INTEGER NOT NULL DEFAULT 0              -- amount
);

CREATE TABLE TBDebtAcct (
  AcctID      INTEGER PRIMARY KEY,
  Creditor    INTEGER NOT NULL DEFAULT 0,            -- TBPerson
  Cautionern  INTEGER NOT NULL DEFAULT 0,            -- TBPerson, the guarantor
  PayFreq     INTEGER NOT NULL DEFAULT 0,            -- months per period
  PayMode     INTEGER NOT NULL DEFAULT 0,            -- 0 no plan, 1 equal instalments, 2 equal principal
  BeginDate   TEXT    CHECK (BeginDate IS NULL OR BeginDate = '' OR (BeginDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(BeginDate, '+0 days') IS BeginDate)),
  EndDate     TEXT    CHECK (EndDate IS NULL OR EndDate = '' OR (EndDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(EndDate, '+0 days') IS EndDate)),
  AssetAcctID INTEGER NOT NULL DEFAULT 0,
  CorpusSum   INTEGER NOT NULL DEFAULT 0,            -- amount, signed
  Times       INTEGER NOT NULL DEFAULT 0,            -- periods
  AnnualRate  INTEGER NOT NULL DEFAULT 0,            -- fraction x 1000000
  PaySum      INTEGER NOT NULL DEFAULT 0,            -- amount: the instalment
  PaidTimes   INTEGER NOT NULL DEFAULT 0,            -- periods still to pay
  RemainSum   INTEGER NOT NULL DEFAULT 0             -- amount, signed
);

-- Rate history of the debt accounts.
CREATE TABLE TBDebtRate (
  AcctID INTEGER NOT NULL,
  TDate  TEXT    NOT NULL CHECK (TDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(TDate, '+0 days') IS TDate),
  Rate   INTEGER NOT NULL DEFAULT 0,                 -- fraction x 1000000
  PRIMARY KEY (AcctID, TDate)
);

CREATE TABLE TBAssetAcct (
  AcctID             INTEGER PRIMARY KEY,
  AssetName          TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20, trimmed
  AssetValue         INTEGER NOT NULL DEFAULT 0,     -- amount
  AssetCalueCurrency INTEGER NOT NULL DEFAULT 0,     -- the account's currency, written only
  AssetType          INTEGER NOT NULL DEFAULT 0,
  DebtAcctID         INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE TBSecurityAcct (
  AcctID       INTEGER PRIMARY KEY,
  Code1        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20, trimmed
  Code2        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20, trimmed
  SecuAcctType INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE TBInsure (
  AcctID      INTEGER PRIMARY KEY,
  Owner       INTEGER NOT NULL DEFAULT 0,            -- TBPerson
  Beneficiary INTEGER NOT NULL DEFAULT 0,            -- TBPerson
  Insurer     INTEGER NOT NULL DEFAULT 0,            -- TBPerson
  Institution INTEGER NOT NULL DEFAULT 0,            -- TBPerson
  Amount      INTEGER NOT NULL DEFAULT 0,            -- amount insured
  BeginDate   TEXT    CHECK (BeginDate IS NULL OR BeginDate = '' OR (BeginDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(BeginDate, '+0 days') IS BeginDate)),
  EndDate     TEXT    CHECK (EndDate IS NULL OR EndDate = '' OR (EndDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(EndDate, '+0 days') IS EndDate)),
  Years       INTEGER NOT NULL DEFAULT 0,
  IsForLife   INTEGER NOT NULL DEFAULT 0 CHECK (IsForLife IN (0, 1)),
  InsureType  INTEGER NOT NULL DEFAULT 0,
  AsSave      INTEGER NOT NULL DEFAULT 0 CHECK (AsSave IN (0, 1)) -- the policy counts as savings
);

-- ---------------------------------------------------------------------------------------------------
-- Categories and persons

-- Ids below 100 are the system's own; the sequence is seeded so that the first user category is 100.
CREATE TABLE TBCategory (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  ID1         INTEGER NOT NULL DEFAULT 0,            -- parent; 0 top category
  CName       TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20, trimmed; '' hides the row from lists
  CType       INTEGER NOT NULL DEFAULT 1,            -- 1 收入 2 支出 3 投资 4 其他
  Freq        INTEGER NOT NULL DEFAULT 0,
  Mandatory   INTEGER NOT NULL DEFAULT 0 CHECK (Mandatory IN (0, 1)),
  Description TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 50
  HideFlag    INTEGER NOT NULL DEFAULT 0 CHECK (HideFlag IN (0, 1))
);
CREATE INDEX TBCategory_Parent ON TBCategory (ID1);

CREATE TABLE TBPerson (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  Name    TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 40, trimmed
  Type    INTEGER NOT NULL DEFAULT 0,                -- 0 家庭成员 1 往来人员 2 机构
  Connect TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 100
  Address TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 50
  Birth   TEXT    CHECK (Birth IS NULL OR Birth = '' OR (Birth GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(Birth, '+0 days') IS Birth)),
  Sex     INTEGER NOT NULL DEFAULT 0,                -- 0 male, 1 female
  Icon    INTEGER NOT NULL DEFAULT 0                 -- picture of an institution; -1 for the others
);

-- ---------------------------------------------------------------------------------------------------
-- Trade objects and prices

CREATE TABLE TBStdTransObject (
  TransObjID   INTEGER PRIMARY KEY AUTOINCREMENT,
  ObjectTypeID INTEGER NOT NULL DEFAULT 0,           -- 1 currency 2 household item 3 listed security 4 fund 5 bond
  ObjName      TEXT    NOT NULL DEFAULT '' COLLATE NOCASE -- 100; name, char(4), second part
);

-- The currency list selects an ID of its own beside TransObjID; the row is found by TransObjID.
CREATE TABLE TBCurrency (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  TransObjID  INTEGER NOT NULL UNIQUE,
  RMBPrice    INTEGER NOT NULL DEFAULT 0,            -- value of one unit in currency object 1 x 10000
  ChineseName TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20; remittance variants end in (汇)
  EnglishAbbr TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 6
  CashOrBill  INTEGER NOT NULL DEFAULT 0 CHECK (CashOrBill IN (0, 1)) -- 1 remittance (现汇)
);

CREATE TABLE TBPracType (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeName TEXT NOT NULL DEFAULT '' COLLATE NOCASE
);

CREATE TABLE TBPracObj (
  TransObjID   INTEGER PRIMARY KEY,
  PracName     TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 50, trimmed
  Type         INTEGER NOT NULL DEFAULT 0,           -- TBPracType
  Description  TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 100
  value        INTEGER NOT NULL DEFAULT 0,           -- amount in MessureObjID
  MessureObjID INTEGER NOT NULL DEFAULT 1            -- currency the item is valued in
);

CREATE TABLE TBSecurities (
  TransObjID INTEGER PRIMARY KEY,
  SecuName   TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20, trimmed
  SecuCode   TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 8, trimmed
  SecuType   INTEGER NOT NULL DEFAULT 0              -- 0-10
);
CREATE INDEX TBSecurities_Code ON TBSecurities (SecuCode);

CREATE TABLE TBOpenFund (
  TransObjID INTEGER PRIMARY KEY,
  FullName   TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 50, trimmed
  ShortName  TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 20, trimmed
  Code       TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 10, trimmed
  SGRate     REAL    NOT NULL DEFAULT 0,
  SHRate     REAL    NOT NULL DEFAULT 0,
  CurrType   INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX TBOpenFund_Code ON TBOpenFund (Code);

-- Non-listed bonds.
CREATE TABLE TBDebtObject (
  TransObjID INTEGER PRIMARY KEY,
  DebtName   TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 50, trimmed
  PubDate    TEXT    CHECK (PubDate IS NULL OR PubDate = '' OR (PubDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(PubDate, '+0 days') IS PubDate)),
  EndDate    TEXT    CHECK (EndDate IS NULL OR EndDate = '' OR (EndDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(EndDate, '+0 days') IS EndDate)),
  Rate       REAL    NOT NULL DEFAULT 0,
  PayDate1   TEXT    CHECK (PayDate1 IS NULL OR PayDate1 = '' OR (PayDate1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(PayDate1, '+0 days') IS PayDate1)),
  PayCost1   INTEGER NOT NULL DEFAULT 0,             -- amount
  PayDate2   TEXT    CHECK (PayDate2 IS NULL OR PayDate2 = '' OR (PayDate2 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(PayDate2, '+0 days') IS PayDate2)),
  PayCost2   INTEGER NOT NULL DEFAULT 0,             -- amount
  PayType    INTEGER NOT NULL DEFAULT 0,
  ParValue   INTEGER NOT NULL DEFAULT 0,             -- amount
  TaxFlag    INTEGER NOT NULL DEFAULT 0 CHECK (TaxFlag IN (0, 1)),
  CurrType   INTEGER NOT NULL DEFAULT 1
);

-- On PriceDate, ObjectQuant units of ObjectID are worth MessureQuant units of MessureObjectID; both
-- quantities x 10000.
CREATE TABLE TBStdPrice (
  ID              INTEGER PRIMARY KEY AUTOINCREMENT,
  PriceDate       TEXT    NOT NULL CHECK (PriceDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(PriceDate, '+0 days') IS PriceDate),
  ObjectID        INTEGER NOT NULL DEFAULT 0,
  MessureObjectID INTEGER NOT NULL DEFAULT 0,
  ObjectQuant     INTEGER NOT NULL DEFAULT 0,
  MessureQuant    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX TBStdPrice_Pair ON TBStdPrice (ObjectID, MessureObjectID);
CREATE INDEX TBStdPrice_Measure ON TBStdPrice (MessureObjectID);
-- The price cache loads the newest day first and steps back a day at a time.
CREATE INDEX TBStdPrice_Date ON TBStdPrice (PriceDate);

-- ---------------------------------------------------------------------------------------------------
-- Budgets, reminders, calendar

CREATE TABLE TBBudget (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  Name        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 50, trimmed
  Description TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 50
  CurrTypeID  INTEGER NOT NULL DEFAULT 0,
  BeginDate   TEXT    CHECK (BeginDate IS NULL OR BeginDate = '' OR (BeginDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(BeginDate, '+0 days') IS BeginDate)),
  EndDate     TEXT    CHECK (EndDate IS NULL OR EndDate = '' OR (EndDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(EndDate, '+0 days') IS EndDate)),
  BudgetWay   INTEGER NOT NULL DEFAULT 1
);

-- At most one item per budget and category; Sum1 ... Sum12 are the months, amounts in whole cents,
-- expense amounts negative.
CREATE TABLE TBBudgetItem (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  BudgetID   INTEGER NOT NULL DEFAULT 0,
  CategoryID INTEGER NOT NULL DEFAULT 0,
  Sum1       INTEGER NOT NULL DEFAULT 0,
  Sum2       INTEGER NOT NULL DEFAULT 0,
  Sum3       INTEGER NOT NULL DEFAULT 0,
  Sum4       INTEGER NOT NULL DEFAULT 0,
  Sum5       INTEGER NOT NULL DEFAULT 0,
  Sum6       INTEGER NOT NULL DEFAULT 0,
  Sum7       INTEGER NOT NULL DEFAULT 0,
  Sum8       INTEGER NOT NULL DEFAULT 0,
  Sum9       INTEGER NOT NULL DEFAULT 0,
  Sum10      INTEGER NOT NULL DEFAULT 0,
  Sum11      INTEGER NOT NULL DEFAULT 0,
  Sum12      INTEGER NOT NULL DEFAULT 0,
  UNIQUE (BudgetID, CategoryID)
);

-- Reminder switches, kinds 1 balance, 2 credit card, 3 security price, 4 fund price, 5 budget. The
-- switch is only ever updated, so all five rows come with the template.
CREATE TABLE TBRemindTypeSet (
  ID       INTEGER PRIMARY KEY,
  IsRemind INTEGER NOT NULL DEFAULT 0 CHECK (IsRemind IN (0, 1))
);

-- Reminder limits. MinValue and MaxValue are x 10000: money for kinds 1 and 2, a price in the
-- measuring quantity's unit for kinds 3 and 4, the budget tolerance as a fraction for kind 5.
CREATE TABLE TBRemindSetting (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  RemindType INTEGER NOT NULL DEFAULT 0,
  ObjectID   INTEGER NOT NULL DEFAULT 0,             -- account (1, 2), trade object (3, 4), 0 (5)
  MinValue   INTEGER NOT NULL DEFAULT 0,
  MaxValue   INTEGER NOT NULL DEFAULT 0,
  UNIQUE (RemindType, ObjectID)
);

CREATE TABLE TBSchedule (
  ID           INTEGER PRIMARY KEY AUTOINCREMENT,
  AcctID       INTEGER NOT NULL DEFAULT 0,           -- 0 or less: none
  Describe     TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- 255, the title
  Begindate    TEXT    CHECK (Begindate IS NULL OR Begindate = '' OR (Begindate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(Begindate, '+0 days') IS Begindate)),
  Cyc          INTEGER NOT NULL DEFAULT 0,           -- 0 once 1 months 2 days 3 years 4 weeks
  Frequency    INTEGER NOT NULL DEFAULT 0,
  Type         INTEGER NOT NULL DEFAULT 2,           -- 2 schedule, 3 planned transaction
  RepeatTimes  INTEGER NOT NULL DEFAULT 0,
  AheadDays    INTEGER NOT NULL DEFAULT 0,
  PlanTransId  INTEGER NOT NULL DEFAULT 0,           -- TBPlanTransaction
  AutoExecute  INTEGER NOT NULL DEFAULT 0 CHECK (AutoExecute IN (0, 1)),
  Endflag      INTEGER NOT NULL DEFAULT 0 CHECK (Endflag IN (0, 1)),
  ExcutedTimes INTEGER NOT NULL DEFAULT 0,
  LastDate     TEXT    CHECK (LastDate IS NULL OR LastDate = '' OR (LastDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(LastDate, '+0 days') IS LastDate)), -- NULL: never run
  AcctRole     INTEGER NOT NULL DEFAULT 0            -- a schedule the account keeps itself: 1 deposit plan, 2 maturity reminder, 3 repayment plan; 0 the user's
);
-- An account's own schedules, found by their role.
CREATE INDEX TBSchedule_AcctRole ON TBSchedule (AcctID, AcctRole);

CREATE TABLE TBDiary (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  Content TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  TheDate TEXT NOT NULL CHECK (TheDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(TheDate, '+0 days') IS TheDate)
);
CREATE INDEX TBDiary_Date ON TBDiary (TheDate);

-- ---------------------------------------------------------------------------------------------------
-- The shell's tables: the pages open at the last close (read back in ID order, the page order) and
-- the last register shown (one row; a blank until a register is shown).

CREATE TABLE TbHistory (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  ClassName   TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  InnerNumber INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE TbLastRegisterAcct (
  Acct TEXT NOT NULL DEFAULT '' COLLATE NOCASE      -- 50: page class, '|', page id
);

-- ===================================================================================================
-- The rows a new book starts with.

INSERT INTO TBSystem (ID, NameValue, SysValue) VALUES
  (0, '4.1', '4.1'),  -- structure version
  (1, '1', ' '),      -- base currency: trade object 1
  (2, ' ', '');       -- no password
-- Row 3 (current budget) is left out: the first opening makes the default budget and stores its id.

INSERT INTO TbLastRegisterAcct (Acct) VALUES (' ');

INSERT INTO TBAcctType (ID, Name) VALUES
  (1, '现金账户'),
  (2, '活期账户'),
  (3, '信用卡账户'),
  (4, '个人支票账户'),
  (5, '定期账户'),
  (6, '债权债务账户'),
  (7, '重大资产账户'),
  (8, '上市证券账户'),
  (9, '非上市债券账户'),
  (10, '开放式基金账户'),
  (11, '家居物品账户'),
  (12, '外汇交易账户'),
  (13, '保险账户');

-- The registers show "other account|name"; the category page lists the kinds other than income,
-- expense and transfer as system entries; reports name the loan instalments (37, 38) by kind.
INSERT INTO TBTransType (ID, Name) VALUES
  (0, '余额调整'),
  (1, '收入'),
  (2, '支出'),
  (3, '分拆收支'),
  (4, '转账'),
  (5, '外汇买卖'),
  (6, '货币兑换'),
  (7, '对账'),
  (8, '定期存入'),
  (9, '定期支取'),
  (10, '定期到期'),
  (11, '证券转入'),
  (12, '证券转出'),
  (13, '证券买入'),
  (14, '证券卖出'),
  (15, '送股'),
  (16, '配股'),
  (17, '新股申购'),
  (18, '证券分红派息'),
  (19, '债券兑付'),
  (20, '非上市债券转入'),
  (21, '非上市债券转出'),
  (22, '非上市债券买入'),
  (23, '非上市债券卖出'),
  (24, '非上市债券到期兑付'),
  (25, '非上市债券提前兑付'),
  (26, '非上市债券利息'),
  (27, '基金转入'),
  (28, '基金转出'),
  (29, '基金申购'),
  (30, '基金赎回'),
  (31, '基金分红'),
  (32, '基金红利再投资'),
  (33, '借出'),
  (34, '借入'),
  (35, '还款'),
  (36, '收回借款'),
  (37, '分期还款'),
  (38, '分期收款'),
  (39, '物品购置'),
  (40, '物品出售'),
  (41, '物品盘点'),
  (42, '资产购置'),
  (43, '资产变现'),
  (44, '资产增值'),
  (45, '资产减值'),
  (46, '缴纳保费'),
  (47, '保险期满给付'),
  (48, '保险理赔'),
  (49, '保单价值增加'),
  (50, '保单价值减少'),
  (51, '债权债务调整'),
  (52, '投资费用');

-- System categories: the ids the transaction kinds book to. The reports count lines whose category
-- is of kind 1 or 2 as income or expense, so the principal legs (20, 40, 50) are kinds 3 and 4 and
-- only real gains, losses, interest, fees and premiums are 1 or 2. All are hidden from the pick lists.
INSERT INTO TBCategory (ID, ID1, CName, CType, Freq, Mandatory, Description, HideFlag) VALUES
  (3,  0, '利息收入',     1, 0, 0, '系统预置类目，不能修改删除', 1), -- deposit interest; investment-fee inflow
  (6,  0, '对账收入',     1, 0, 0, '系统预置类目，不能修改删除', 1),
  (7,  0, '对账支出',     2, 0, 0, '系统预置类目，不能修改删除', 1),
  (20, 0, '证券投资本金', 3, 0, 0, '系统预置类目，不能修改删除', 1), -- both legs of a trade
  (22, 0, '证券投资收益', 1, 0, 0, '系统预置类目，不能修改删除', 1), -- gain on a sale
  (23, 0, '证券投资损失', 2, 0, 0, '系统预置类目，不能修改删除', 1), -- loss on a sale
  (24, 0, '证券利息红利', 1, 0, 0, '系统预置类目，不能修改删除', 1), -- interest, cash dividend
  (25, 0, '投资手续费',   2, 0, 0, '系统预置类目，不能修改删除', 1), -- investment fee paid
  (30, 0, '购置家居物品', 2, 0, 0, '系统预置类目，不能修改删除', 1),
  (31, 0, '出售家居物品', 1, 0, 0, '系统预置类目，不能修改删除', 1),
  (40, 0, '重大资产本金', 3, 0, 0, '系统预置类目，不能修改删除', 1), -- cash against asset value
  (42, 0, '重大资产收益', 1, 0, 0, '系统预置类目，不能修改删除', 1),
  (43, 0, '重大资产损失', 2, 0, 0, '系统预置类目，不能修改删除', 1),
  (50, 0, '借贷本金',     4, 0, 0, '系统预置类目，不能修改删除', 1), -- money lent, borrowed, repaid
  (52, 0, '借贷利息收入', 1, 0, 0, '系统预置类目，不能修改删除', 1),
  (53, 0, '借贷利息支出', 2, 0, 0, '系统预置类目，不能修改删除', 1),
  (60, 0, '保险费支出',   2, 0, 0, '系统预置类目，不能修改删除', 1), -- premium
  (61, 0, '保险金收入',   1, 0, 0, '系统预置类目，不能修改删除', 1); -- payment received

-- The household categories a new book starts with (the user may change or delete them): income and
-- expense, two levels, the first of each level weighted highest so the pick lists show them first.
INSERT INTO TBCategory (ID, ID1, CName, CType, Freq, Mandatory, Description, HideFlag) VALUES
  (100, 0, '工资收入', 1, 30, 0, '', 0),
  (101, 100, '基本工资', 1, 40, 0, '', 0),
  (102, 100, '奖金', 1, 30, 0, '', 0),
  (103, 100, '加班费', 1, 20, 0, '', 0),
  (104, 100, '津贴补贴', 1, 10, 0, '', 0),
  (105, 0, '经营收入', 1, 20, 0, '', 0),
  (106, 0, '其他收入', 1, 10, 0, '', 0),
  (107, 106, '礼金收入', 1, 30, 0, '', 0),
  (108, 106, '中奖收入', 1, 20, 0, '', 0),
  (109, 106, '退款返还', 1, 10, 0, '', 0),
  (110, 0, '食品酒水', 2, 110, 0, '', 0),
  (111, 110, '早午晚餐', 2, 40, 0, '', 0),
  (112, 110, '买菜做饭', 2, 30, 0, '', 0),
  (113, 110, '水果零食', 2, 20, 0, '', 0),
  (114, 110, '烟酒茶水', 2, 10, 0, '', 0),
  (115, 0, '衣服饰品', 2, 100, 0, '', 0),
  (116, 115, '衣服裤子', 2, 30, 0, '', 0),
  (117, 115, '鞋帽包包', 2, 20, 0, '', 0),
  (118, 115, '化妆饰品', 2, 10, 0, '', 0),
  (119, 0, '居家物业', 2, 90, 0, '', 0),
  (120, 119, '日常用品', 2, 50, 0, '', 0),
  (121, 119, '水电燃气', 2, 40, 0, '', 0),
  (122, 119, '房租', 2, 30, 0, '', 0),
  (123, 119, '物业管理', 2, 20, 0, '', 0),
  (124, 119, '维修保养', 2, 10, 0, '', 0),
  (125, 0, '行车交通', 2, 80, 0, '', 0),
  (126, 125, '公共交通', 2, 30, 0, '', 0),
  (127, 125, '打车租车', 2, 20, 0, '', 0),
  (128, 125, '私家车费用', 2, 10, 0, '', 0),
  (129, 0, '交流通讯', 2, 70, 0, '', 0),
  (130, 129, '固定电话', 2, 40, 0, '', 0),
  (131, 129, '手机话费', 2, 30, 0, '', 0),
  (132, 129, '上网费', 2, 20, 0, '', 0),
  (133, 129, '邮寄费', 2, 10, 0, '', 0),
  (134, 0, '休闲娱乐', 2, 60, 0, '', 0),
  (135, 134, '运动健身', 2, 30, 0, '', 0),
  (136, 134, '旅游度假', 2, 20, 0, '', 0),
  (137, 134, '休闲玩乐', 2, 10, 0, '', 0),
  (138, 0, '学习进修', 2, 50, 0, '', 0),
  (139, 138, '书报杂志', 2, 20, 0, '', 0),
  (140, 138, '培训进修', 2, 10, 0, '', 0),
  (141, 0, '人情往来', 2, 40, 0, '', 0),
  (142, 141, '送礼请客', 2, 30, 0, '', 0),
  (143, 141, '孝敬长辈', 2, 20, 0, '', 0),
  (144, 141, '慈善捐助', 2, 10, 0, '', 0),
  (145, 0, '医疗保健', 2, 30, 0, '', 0),
  (146, 145, '药品费', 2, 30, 0, '', 0),
  (147, 145, '治疗费', 2, 20, 0, '', 0),
  (148, 145, '保健费', 2, 10, 0, '', 0),
  (149, 0, '子女教育', 2, 20, 0, '', 0),
  (150, 149, '学杂费', 2, 20, 0, '', 0),
  (151, 149, '兴趣班', 2, 10, 0, '', 0),
  (152, 0, '其他杂项', 2, 10, 0, '', 0),
  (153, 152, '意外丢失', 2, 20, 0, '', 0),
  (154, 152, '烂账损失', 2, 10, 0, '', 0);
UPDATE sqlite_sequence SET seq = 154 WHERE name = 'TBCategory';

-- Currencies: 1 the base currency; 2 and 3 measure the B shares, NASDAQ and H shares; then the other
-- currencies the banks take deposits in, first as cash (现钞), then as remittance (现汇, "(汇)"), the
-- pair the exchange-rate update keeps for every currency. RMBPrice holds default rates; the update
-- replaces them.
INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES
  (1,  1, '人民币' || char(4) || 'RMB'),
  (2,  1, '美元' || char(4) || 'USD'),
  (3,  1, '港元' || char(4) || 'HKD'),
  (4,  1, '欧元' || char(4) || 'EUR'),
  (5,  1, '日元' || char(4) || 'JPY'),
  (6,  1, '英镑' || char(4) || 'GBP'),
  (7,  1, '瑞士法郎' || char(4) || 'CHF'),
  (8,  1, '加拿大元' || char(4) || 'CAD'),
  (9,  1, '澳大利亚元' || char(4) || 'AUD'),
  (10, 1, '新加坡元' || char(4) || 'SGD'),
  (11, 1, '美元(汇)' || char(4) || 'USD'),
  (12, 1, '港元(汇)' || char(4) || 'HKD'),
  (13, 1, '欧元(汇)' || char(4) || 'EUR'),
  (14, 1, '日元(汇)' || char(4) || 'JPY'),
  (15, 1, '英镑(汇)' || char(4) || 'GBP'),
  (16, 1, '瑞士法郎(汇)' || char(4) || 'CHF'),
  (17, 1, '加拿大元(汇)' || char(4) || 'CAD'),
  (18, 1, '澳大利亚元(汇)' || char(4) || 'AUD'),
  (19, 1, '新加坡元(汇)' || char(4) || 'SGD');

INSERT INTO TBCurrency (ID, TransObjID, RMBPrice, ChineseName, EnglishAbbr, CashOrBill) VALUES
  (1,  1,  10000,  '人民币',         'RMB', 0),
  (2,  2,  79700,  '美元',           'USD', 0),
  (3,  3,  10270,  '港元',           'HKD', 0),
  (4,  4,  100200, '欧元',           'EUR', 0),
  (5,  5,  686,    '日元',           'JPY', 0),
  (6,  6,  146800, '英镑',           'GBP', 0),
  (7,  7,  63600,  '瑞士法郎',       'CHF', 0),
  (8,  8,  70400,  '加拿大元',       'CAD', 0),
  (9,  9,  60000,  '澳大利亚元',     'AUD', 0),
  (10, 10, 50200,  '新加坡元',       'SGD', 0),
  (11, 11, 79700,  '美元(汇)',       'USD', 1),
  (12, 12, 10270,  '港元(汇)',       'HKD', 1),
  (13, 13, 100200, '欧元(汇)',       'EUR', 1),
  (14, 14, 686,    '日元(汇)',       'JPY', 1),
  (15, 15, 146800, '英镑(汇)',       'GBP', 1),
  (16, 16, 63600,  '瑞士法郎(汇)',   'CHF', 1),
  (17, 17, 70400,  '加拿大元(汇)',   'CAD', 1),
  (18, 18, 60000,  '澳大利亚元(汇)', 'AUD', 1),
  (19, 19, 50200,  '新加坡元(汇)',   'SGD', 1);

-- The exchange rates that saving these currencies would write: one unit worth RMBPrice units of
-- object 1, on the fixed day of exchange rates.
INSERT INTO TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant)
  SELECT '2003-01-01', TransObjID, 1, 10000, RMBPrice FROM TBCurrency WHERE TransObjID <> 1
  ORDER BY TransObjID;

INSERT INTO TBRemindTypeSet (ID, IsRemind) VALUES (1, 1), (2, 1), (3, 1), (4, 1), (5, 1);

COMMIT;
