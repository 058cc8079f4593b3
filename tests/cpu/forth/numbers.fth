\ numbers.fth: numbers in the text, BASE, >NUMBER, and the pictured numbers, the
\ most negative cell among them.
REQUIRE tester.fth
T{ #1234 -> 1234 }T
T{ $FF -> 255 }T
T{ $ff -> 255 }T
T{ %101 -> 5 }T
T{ #-12 -> -12 }T
T{ $-1 -> -1 }T
T{ -32768 -> $8000 }T
T{ 65535 -> -1 }T
T{ 'a' -> 97 }T
T{ BASE @ -> 10 }T
T{ HEX BASE @ DECIMAL -> 16 }T
T{ HEX 10 DECIMAL -> 16 }T
T{ CHAR A -> 65 }T
T{ CHAR hello -> 104 }T
: GC1 [CHAR] X ;
T{ GC1 -> 88 }T
T{ BL -> 32 }T
: >N ( c-addr u -- ud u ) 0 0 2SWAP >NUMBER NIP ;
T{ S" 123" >N -> 123 0 0 }T
T{ S" 12x4" >N -> 12 0 2 }T
T{ S" x" >N -> 0 0 1 }T
T{ S" " >N -> 0 0 0 }T
T{ S" 4294967295" >N -> -1 -1 0 }T
T{ S" 65536" >N -> 0 1 0 }T
T{ 1 0 S" 23" >NUMBER NIP -> 123 0 0 }T
T{ S" 12x" OVER >R 0 0 2SWAP >NUMBER DROP R> - NIP NIP -> 2 }T
T{ HEX S" FFz" >N DECIMAL -> 255 0 1 }T
T{ 2 BASE ! S" 1012" >N DECIMAL -> 5 0 1 }T
: N>S ( n -- c-addr u ) DUP >R ABS 0 <# #S R> SIGN #> ;
: U>S ( u -- c-addr u ) 0 <# #S #> ;
T{ 0 N>S S" 0" S= -> TRUE }T
T{ 1234 N>S S" 1234" S= -> TRUE }T
T{ -1 N>S S" -1" S= -> TRUE }T
T{ -32768 N>S S" -32768" S= -> TRUE }T
T{ HEX -8000 N>S DECIMAL S" -8000" S= -> TRUE }T
T{ 65535 U>S S" 65535" S= -> TRUE }T
T{ -1 -1 <# #S #> S" 4294967295" S= -> TRUE }T
T{ <# 1 0 # # #> S" 01" S= -> TRUE }T
T{ <# 123 0 # -> 12 0 }T
T{ <# 123 0 #S -> 0 0 }T
T{ <# 0 0 #S #> NIP -> 1 }T
T{ <# 1 0 #S CHAR - HOLD #> S" -1" S= -> TRUE }T
T{ <# 0 0 #S S" ab" HOLDS #> S" ab0" S= -> TRUE }T
T{ <# 5 SIGN -5 SIGN 0 0 #> S" -" S= -> TRUE }T
T{ 65535 2 BASE ! U>S DECIMAL S" 1111111111111111" S= -> TRUE }T
T{ 35 36 BASE ! U>S DECIMAL S" Z" S= -> TRUE }T
T{ HEX 8000 U>S DECIMAL S" 8000" S= -> TRUE }T
RESUMEN
