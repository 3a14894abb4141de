#include "StoreDatabase.h"

namespace testsupport {

// Column types follow what the store's queries imply: BAS_IDENT and PAR_STRING are texts
// (compared with '' and read as text), ids and versions are 32-bit integers.
//
// The text functions that the store database provides and the id estimates call, counted in
// characters:
//   F_MID(S, START, N)         the N characters of S from the 0-based position START; empty
//                              when N < 1
//   F_BIGSTRINGLENGTH(S)       the number of characters of S
//   SUBSTR(S, M, N)            the characters of S from the 1-based position M to the 1-based
//                              position N, both included; empty when N < M
// Positions outside S select nothing, so a range partly outside gives the part inside.
std::vector<std::string> storeSchemaStatements() {
    return {
        "CREATE TABLE K (K_ID INTEGER NOT NULL PRIMARY KEY, KRH_ID INTEGER, K_VERSION INTEGER, "
        "K_ENABLED SMALLINT DEFAULT 1 NOT NULL, K_INSERTED TIMESTAMP, K_UPDATED TIMESTAMP, "
        "K_DELETED TIMESTAMP)",
        "CREATE INDEX K_VERSION_IDX ON K (K_VERSION)",
        "CREATE INDEX K_KRH_ID_IDX ON K (KRH_ID)",
        // MAX walks a descending index from its top instead of scanning the whole window.
        "CREATE DESCENDING INDEX K_VERSION_DESC ON K (K_VERSION)",
        "CREATE DESCENDING INDEX K_KRH_ID_DESC ON K (KRH_ID)",
        "CREATE TABLE GENVERSION (VER_VERSION VARCHAR(32) NOT NULL, VER_DATE TIMESTAMP)",
        "CREATE TABLE GENPARAM (PRM_ID INTEGER NOT NULL PRIMARY KEY, PRM_TYPE INTEGER, "
        "PRM_CODE INTEGER, PRM_INTEGER INTEGER, PRM_FLOAT DOUBLE PRECISION, "
        "PRM_STRING VARCHAR(255), PRM_MAGID INTEGER)",
        "CREATE TABLE GENPARAMBASE (PAR_NOM VARCHAR(64) NOT NULL PRIMARY KEY, "
        "PAR_STRING VARCHAR(255))",
        "CREATE TABLE GENBASES (BAS_ID INTEGER NOT NULL PRIMARY KEY, BAS_IDENT VARCHAR(12), "
        "BAS_SENDER VARCHAR(64), BAS_NOMPOURNOUS VARCHAR(64), BAS_CENTRALE INTEGER, "
        "BAS_GUID VARCHAR(64), BAS_PLAGE VARCHAR(32))",
        "CREATE TABLE AGRMOUVEMENT (MVT_ID INTEGER NOT NULL PRIMARY KEY, MVT_ARTID INTEGER, "
        "MVT_QTE NUMERIC(15,3), MVT_DATE TIMESTAMP)",
        "CREATE TABLE AGRHISTOSTOCK (HST_ID INTEGER NOT NULL PRIMARY KEY, HST_ARTID INTEGER, "
        "HST_QTE NUMERIC(15,3))",
        "CREATE TABLE AGRSTOCKCOUR (STC_ID INTEGER NOT NULL PRIMARY KEY, STC_ARTID INTEGER, "
        "STC_QTE NUMERIC(15,3))",
        "CREATE TABLE AGRVIEART (AVA_ID INTEGER NOT NULL PRIMARY KEY, AVA_ARTID INTEGER, "
        "AVA_DATE TIMESTAMP)",
        "CREATE TABLE AGRFOUSTAT (AFS_ID INTEGER NOT NULL PRIMARY KEY, AFS_FOUID INTEGER, "
        "AFS_MONTANT NUMERIC(15,2))",
        "CREATE SEQUENCE GENERAL_ID",
        "CREATE SEQUENCE AGR_ID",
        "CREATE FUNCTION F_MID (S VARCHAR(8191), START_AT INTEGER, N INTEGER) "
        "RETURNS VARCHAR(8191) AS BEGIN "
        "IF (START_AT < 0) THEN BEGIN N = N + START_AT; START_AT = 0; END "
        "IF (N < 1) THEN RETURN ''; "
        "RETURN SUBSTRING(S FROM START_AT + 1 FOR N); END",
        "CREATE FUNCTION F_BIGSTRINGLENGTH (S VARCHAR(8191)) RETURNS INTEGER AS BEGIN "
        "RETURN CHAR_LENGTH(S); END",
        "CREATE FUNCTION SUBSTR (S VARCHAR(8191), M INTEGER, N INTEGER) "
        "RETURNS VARCHAR(8191) AS BEGIN "
        "IF (M < 1) THEN M = 1; "
        "IF (N < M) THEN RETURN ''; "
        "RETURN SUBSTRING(S FROM M FOR N - M + 1); END",
        // The store application connects as TESSARO, which owns its data.
        "GRANT ALL ON K TO TESSARO",
        "GRANT ALL ON GENVERSION TO TESSARO",
        "GRANT ALL ON GENPARAM TO TESSARO",
        "GRANT ALL ON GENPARAMBASE TO TESSARO",
        "GRANT ALL ON GENBASES TO TESSARO",
        "GRANT ALL ON AGRMOUVEMENT TO TESSARO",
        "GRANT ALL ON AGRHISTOSTOCK TO TESSARO",
        "GRANT ALL ON AGRSTOCKCOUR TO TESSARO",
        "GRANT ALL ON AGRVIEART TO TESSARO",
        "GRANT ALL ON AGRFOUSTAT TO TESSARO",
        "GRANT USAGE ON SEQUENCE GENERAL_ID TO TESSARO",
        "GRANT USAGE ON SEQUENCE AGR_ID TO TESSARO",
        "GRANT EXECUTE ON FUNCTION F_MID TO TESSARO",
        "GRANT EXECUTE ON FUNCTION F_BIGSTRINGLENGTH TO TESSARO",
        "GRANT EXECUTE ON FUNCTION SUBSTR TO TESSARO",
    };
}

}  // namespace testsupport
