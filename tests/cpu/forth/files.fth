\ files.fth: INCLUDE, INCLUDED, and REQUIRE and REQUIRED, which ask only for a file
\ not asked for before. counted.fth counts its inclusions.
REQUIRE tester.fth
REQUIRE tester.fth
VARIABLE INCLUSIONS  0 INCLUSIONS !
INCLUDE counted.fth
T{ INCLUSIONS @ -> 1 }T
REQUIRE counted.fth
T{ INCLUSIONS @ -> 1 }T
S" counted.fth" INCLUDED
T{ INCLUSIONS @ -> 2 }T
S" counted.fth" REQUIRED
T{ INCLUSIONS @ -> 2 }T
: GREQ REQUIRE twice.fth ;
GREQ
T{ INCLUSIONS @ -> 12 }T
GREQ
T{ INCLUSIONS @ -> 12 }T
RESUMEN
