\ double.fth: the double-cell words and their literals: a double's high cell is on
\ top; cells are 16 bits.
\ The RAM's Forth takes these words from its library: REQUIRE lib/double.fth first.
REQUIRE tester.fth
DECIMAL
T{ 100000. -> 34464 1 }T
T{ -1. -> -1 -1 }T
T{ 0. -> 0 0 }T
T{ -100000. -> -34464 -2 }T
T{ $10000. -> 0 1 }T
T{ HEX FFFFFFFF. DECIMAL -> -1 -1 }T
: DB-LIT 123456. ;
T{ DB-LIT -> 57920 1 }T
T{ 1. 1. D+ -> 2. }T
T{ 65535. 1. D+ -> 65536. }T
T{ -1. 1. D+ -> 0. }T
T{ 0. 1. D- -> -1. }T
T{ 65536. 1. D- -> 65535. }T
T{ 2147483647. 1. D+ -> -2147483648. }T
T{ 5. DNEGATE -> -5. }T
T{ 0. DNEGATE -> 0. }T
T{ -2147483648. DNEGATE -> -2147483648. }T
T{ -7. DABS -> 7. }T
T{ 7. DABS -> 7. }T
T{ 0. D0= -> TRUE }T
T{ 0 1 D0= -> FALSE }T
T{ 1 0 D0= -> FALSE }T
T{ -1. D0< -> TRUE }T
T{ 0 -32768 D0< -> TRUE }T
T{ -1 0 D0< -> FALSE }T
T{ 1. 1. D= -> TRUE }T
T{ 1 0 1 1 D= -> FALSE }T
T{ -1. 1. D< -> TRUE }T
T{ 1. -1. D< -> FALSE }T
T{ 65535. 65536. D< -> TRUE }T
T{ 1. 1. D< -> FALSE }T
T{ -1. 1. DU< -> FALSE }T
T{ 1. -1. DU< -> TRUE }T
T{ 1. 2. DMAX -> 2. }T
T{ -1. 1. DMAX -> 1. }T
T{ 1. 2. DMIN -> 1. }T
T{ -1. 1. DMIN -> -1. }T
T{ 1. D2* -> 2. }T
T{ 32768. D2* -> 65536. }T
T{ -1. D2* -> -2. }T
T{ 65536. D2/ -> 32768. }T
T{ -1. D2/ -> -1. }T
T{ -3. D2/ -> -2. }T
T{ 1234. D>S -> 1234 }T
T{ -5. D>S -> -5 }T
T{ 65535. 1 M+ -> 65536. }T
T{ 0. -1 M+ -> -1. }T
T{ -1. 5 M+ -> 4. }T
\ M*/ through a 48-bit product, floored.
T{ 100000. 3 2 M*/ -> 150000. }T
T{ 2000000000. 2 4 M*/ -> 1000000000. }T
T{ 7. 1 2 M*/ -> 3. }T
T{ -7. 1 2 M*/ -> -4. }T
T{ 7. -1 2 M*/ -> -4. }T
T{ -7. -1 2 M*/ -> 3. }T
T{ 1073741823. 32767 32767 M*/ -> 1073741823. }T
T{ 1 2 3 4 5 6 2ROT -> 3 4 5 6 1 2 }T
12345. 2CONSTANT DB-K
T{ DB-K -> 12345. }T
2VARIABLE DB-V
T{ DB-V 2@ -> 0. }T
T{ -70000. DB-V 2! DB-V 2@ -> -70000. }T
: DB-2L [ 99999. ] 2LITERAL ;
T{ DB-2L -> 99999. }T
1. 2VALUE DB-VAL
T{ DB-VAL -> 1. }T
T{ 300000. TO DB-VAL DB-VAL -> 300000. }T
: DB-TO TO DB-VAL ;
T{ -2. DB-TO DB-VAL -> -2. }T
RESUMEN
