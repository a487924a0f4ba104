-- Temporary lists of a session: private to the connection that creates them and kept
-- across commits, as the schema's global temporary tables are. Created once per
-- session by the session set-up; every statement here must be a CREATE TEMP object.

-- Marks of grid rows, per service and query (server-side row selection). Kept in
-- the order of their key alone: marking all rows of a list writes one tree.
CREATE TEMP TABLE IF NOT EXISTS X$ORDER_LINES_REPORT (
    GUID_SERVICE TEXT NOT NULL,
    NAME_QUERY   TEXT NOT NULL COLLATE NOCASE,
    ROWID_QUERY  TEXT NOT NULL,
    PRIMARY KEY (GUID_SERVICE, NAME_QUERY, ROWID_QUERY)
) WITHOUT ROWID;

-- The rows of a query whose marks are being inverted (TEMP_SELECT_PACK.RCHECK_ALL):
-- each row's key and whether it was marked before.
CREATE TEMP TABLE IF NOT EXISTS X$RCHECK_ROWS (
    ROWID_QUERY  TEXT PRIMARY KEY,
    MARKED       INTEGER NOT NULL
) WITHOUT ROWID;

-- Lists of selected objects sent by the windows, by data type (clients, services, ...).
-- The keys are whole numbers of up to 19 digits (card numbers), which a REAL
-- column would round beyond 2^53; a key with a fraction is kept as it comes.
CREATE TEMP TABLE IF NOT EXISTS X$ARRAY (
    DATA_TYPE      TEXT NOT NULL,
    ID             INTEGER NOT NULL,
    SUB_ID         INTEGER,
    NAME           TEXT,
    CAPTION        TEXT,
    FIELD_FOR_FIND TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS temp.X$ARRAY_TYPE ON X$ARRAY(DATA_TYPE, ID);

-- Work lines and the terminals that served them at the chosen points of service.
CREATE TEMP TABLE IF NOT EXISTS X$QEL_WORKLINE_TERMINAL (
    POS             INTEGER NOT NULL,
    POS_FULLNAME    TEXT,
    TERMINAL        INTEGER NOT NULL,
    ID_WORKLINE     INTEGER NOT NULL,
    WORKLINE_NAME   TEXT NOT NULL,
    MOMENTOFSTART   TEXT NOT NULL,
    MOMENTOFEND     TEXT NOT NULL
);

-- Restrictions of the condition dialog. A row with a null key stands for "all".
CREATE TEMP TABLE IF NOT EXISTS X$SERVICE (
    ID_SERVICE  INTEGER
);
CREATE TEMP TABLE IF NOT EXISTS X$POSGRPITEM (
    ID_GROUP    INTEGER,
    ID_POS      INTEGER
);
CREATE TEMP TABLE IF NOT EXISTS X$CARD (
    ID_GROUP    INTEGER,
    CARD        INTEGER
);

-- Activity figures of the condition dialog, one row per object (and group levels).
CREATE TEMP TABLE IF NOT EXISTS X$METRICS (
    SUB_ID_1            INTEGER,
    SUB_NAME_1          TEXT,
    SUB_ID_2            INTEGER,
    SUB_NAME_2          TEXT,
    ID                  INTEGER,
    NAME                TEXT,
    TRN_CARD            INTEGER NOT NULL DEFAULT 0,
    COUNT_TYPE_SERVICE  INTEGER NOT NULL DEFAULT 0,
    CARD_COUNT          INTEGER NOT NULL DEFAULT 0,
    SUM_AMOUNT          REAL NOT NULL DEFAULT 0,
    SUM_BEFORE_SUMPRICE REAL NOT NULL DEFAULT 0,
    SUM_DISCOUNT        REAL NOT NULL DEFAULT 0,
    SUM_AFTER_SUMPRISE  REAL NOT NULL DEFAULT 0,
    FIELD_FOR_FIND      TEXT NOT NULL
);
