-- The EPR database and the demographic database of the tests, in one catalog: the tables and
-- columns the program uses, and those behind the procedures whose bodies the program runs itself.

CREATE TABLE tblAgentsConstrain (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblJobsConstrain (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblTreatmentsConstrain (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblSetsConstrain (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblRace (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblCompanies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblConfound (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblPosGS (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblNegGS (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblMeters (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblExposureLevels (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblConfiguration (
    varname VARCHAR(50) PRIMARY KEY,
    varvalue VARCHAR(255)
);
CREATE TABLE tblMain (
    recordid INTEGER PRIMARY KEY AUTOINCREMENT,
    pid VARCHAR(12),
    firstname VARCHAR(50),
    surname VARCHAR(50),
    race INTEGER,
    height REAL,
    visittype INTEGER,
    relativepath VARCHAR(50),
    filename VARCHAR(50),
    ifilename INTEGER,
    usernamemodified VARCHAR(50),
    plotted INTEGER,
    plotdate TEXT,
    copyinnotes INTEGER,
    stored INTEGER,
    quality INTEGER,
    company INTEGER,
    posgs INTEGER,
    neggs INTEGER,
    meter INTEGER,
    confound INTEGER,
    exposure INTEGER,
    startdate TEXT,
    enddate TEXT,
    serix2b REAL,
    serix2bdesc VARCHAR(100),
    orrinabs REAL,
    orrinpcnt REAL,
    orrindesc VARCHAR(100),
    hourly REAL,
    hourlydesc VARCHAR(100),
    hasopinion INTEGER,
    interpretation VARCHAR(250),
    dailypic VARCHAR(50),
    hourlypic VARCHAR(50),
    hourlyfwpic VARCHAR(50),
    shifttrendspic VARCHAR(50),
    conclusionspic VARCHAR(50),
    datasheetpic VARCHAR(50),
    nonhospitalrecord SMALLINT,
    deleted INTEGER,
    received INTEGER,
    requestdate TEXT,
    receivedate TEXT,
    anyerrors SMALLINT,
    combinedpic VARCHAR(50)
);
CREATE INDEX tblMain_pid ON tblMain (pid);
CREATE TABLE tblAgents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recordid INTEGER NOT NULL,
    agentid INTEGER,
    confirmedid INTEGER,
    challengeresult INTEGER DEFAULT 0,
    igeresult INTEGER DEFAULT 0
);
CREATE TABLE tblJobs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recordid INTEGER NOT NULL,
    jobid INTEGER,
    exposedid INTEGER
);
CREATE TABLE tblTreatments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recordid INTEGER NOT NULL,
    treatmentid INTEGER
);
CREATE TABLE tblSets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recordid INTEGER NOT NULL,
    setid INTEGER
);
CREATE TABLE tblOpinions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recordid INTEGER NOT NULL,
    opinion VARCHAR(1000),
    score VARCHAR(250),
    username VARCHAR(50),
    opiniondate TEXT
);
CREATE TABLE tblErrors (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recordid INTEGER NOT NULL,
    error VARCHAR(250),
    errordate TEXT,
    deleteonsave SMALLINT,
    combined SMALLINT
);
-- The hospital's patients as the EPR checks PIDs against them.
CREATE TABLE tblPidCheck (
    pid VARCHAR(50) PRIMARY KEY,
    forename1 VARCHAR(50),
    surname VARCHAR(50)
);
-- The demographic database.
CREATE TABLE tblPatient (
    patient_id VARCHAR(15) PRIMARY KEY,
    dob TEXT,
    forename1 VARCHAR(50),
    surname VARCHAR(50),
    ethnic_group_code VARCHAR(10),
    sex_code VARCHAR(10)
);
