#pragma once
// The Oracle SQL functions the system's texts use, made available on a
// session's connection: NVL, NVL2, DECODE (a null search value matches a
// null), TRUNC of dates ('DD' by default, 'MM', 'YYYY' / 'YEAR', 'HH', 'MI')
// and of numbers, SYSDATE, TO_CHAR and TO_DATE with the formats YYYY, YY,
// MM, DD, HH24, HH, MI, SS, TO_NUMBER, ADD_MONTHS. Registered server functions are
// reached through TOraSession::SqlFunctionFor.

class TOraSession;

void RegisterOraFunctions(TOraSession &session);
