-- The EPR database and the demographic database of the tests, in one catalog: the tables and
-- columns the program uses, and those behind the procedures whose bodies the program runs itself.
-- A date-time is a TIMESTAMPTZ whose UTC reading is the wall-clock time the program stored; the
-- program's sessions run in UTC.

CREATE TABLE tblAgentsConstrain (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblJobsConstrain (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblTreatmentsConstrain (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblSetsConstrain (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblRace (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblCompanies (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblConfound (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblPosGS (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblNegGS (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblMeters (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblExposureLevels (
    id SERIAL PRIMARY KEY,
    name VARCHAR(50) NOT NULL CHECK (LENGTH(name) <= 50)
);
CREATE TABLE tblConfiguration (
    varname VARCHAR(50) PRIMARY KEY,
    varvalue VARCHAR(255)
);
CREATE TABLE tblMain (
    recordid SERIAL PRIMARY KEY,
    pid VARCHAR(12),
    firstname VARCHAR(50),
    surname VARCHAR(50),
    race INTEGER,
    height DOUBLE PRECISION,
    visittype INTEGER,
    relativepath VARCHAR(50),
    filename VARCHAR(50),
    ifilename INTEGER,
    usernamemodified VARCHAR(50),
    plotted INTEGER,
    plotdate TIMESTAMPTZ,
    copyinnotes INTEGER,
    stored INTEGER,
    quality INTEGER,
    company INTEGER,
    posgs INTEGER,
    neggs INTEGER,
    meter INTEGER,
    confound INTEGER,
    exposure INTEGER,
    startdate TIMESTAMPTZ,
    enddate TIMESTAMPTZ,
    serix2b DOUBLE PRECISION,
    serix2bdesc VARCHAR(100),
    orrinabs DOUBLE PRECISION,
    orrinpcnt DOUBLE PRECISION,
    orrindesc VARCHAR(100),
    hourly DOUBLE PRECISION,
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
    requestdate TIMESTAMPTZ,
    receivedate TIMESTAMPTZ,
    anyerrors SMALLINT,
    combinedpic VARCHAR(50)
);
CREATE INDEX tblMain_pid ON tblMain (pid);
CREATE TABLE tblAgents (
    id SERIAL PRIMARY KEY,
    recordid INTEGER NOT NULL,
    agentid INTEGER,
    confirmedid INTEGER,
    challengeresult INTEGER DEFAULT 0,
    igeresult INTEGER DEFAULT 0
);
CREATE TABLE tblJobs (
    id SERIAL PRIMARY KEY,
    recordid INTEGER NOT NULL,
    jobid INTEGER,
    exposedid INTEGER
);
CREATE TABLE tblTreatments (
    id SERIAL PRIMARY KEY,
    recordid INTEGER NOT NULL,
    treatmentid INTEGER
);
CREATE TABLE tblSets (
    id SERIAL PRIMARY KEY,
    recordid INTEGER NOT NULL,
    setid INTEGER
);
CREATE TABLE tblOpinions (
    id SERIAL PRIMARY KEY,
    recordid INTEGER NOT NULL,
    opinion VARCHAR(1000),
    score VARCHAR(250),
    username VARCHAR(50),
    opiniondate TIMESTAMPTZ
);
CREATE TABLE tblErrors (
    id SERIAL PRIMARY KEY,
    recordid INTEGER NOT NULL,
    error VARCHAR(250),
    errordate TIMESTAMPTZ,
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
    dob TIMESTAMPTZ,
    forename1 VARCHAR(50),
    surname VARCHAR(50),
    ethnic_group_code VARCHAR(10),
    sex_code VARCHAR(10)
);
