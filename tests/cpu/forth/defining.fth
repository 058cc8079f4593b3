\ defining.fth: the defining words, DOES>, VALUE and DEFER, immediacy, POSTPONE, the
\ compiler's state, and the texts laid in a definition.
REQUIRE tester.fth
: GDEF CREATE , DOES> @ ;
7 GDEF SEVEN
T{ SEVEN -> 7 }T
CREATE CR1
T{ CR1 HERE = -> TRUE }T
T{ ' CR1 >BODY -> CR1 }T
5 CONSTANT K5
T{ K5 -> 5 }T
11 VALUE VA
T{ VA -> 11 }T
T{ 22 TO VA VA -> 22 }T
: GTO TO VA ;
T{ 33 GTO VA -> 33 }T
DEFER DF
T{ ' 1+ IS DF 1 DF -> 2 }T
: GIS IS DF ;
T{ ' 2* GIS 3 DF -> 6 }T
T{ ACTION-OF DF -> ' 2* }T
: GAO ACTION-OF DF ;
T{ GAO -> ' 2* }T
T{ ' DF DEFER@ -> ' 2* }T
T{ ' NEGATE ' DF DEFER! 4 DF -> -4 }T
: GIM 123 ; IMMEDIATE
: GIM2 GIM LITERAL ;
T{ GIM2 -> 123 }T
: GP1 POSTPONE DUP ; IMMEDIATE
: GP2 GP1 ;
T{ 4 GP2 -> 4 4 }T
: GP3 POSTPONE GIM ;
T{ GP3 -> 123 }T
: MYIF POSTPONE IF ; IMMEDIATE
: MYTHEN POSTPONE THEN ; IMMEDIATE
: GP4 MYIF 1 MYTHEN 2 ;
T{ 0 GP4 -> 2 }T
T{ -1 GP4 -> 1 2 }T
: GCC ['] 1+ COMPILE, ; IMMEDIATE
: GCC2 GCC ;
T{ 1 GCC2 -> 2 }T
: GB1 [ 1 2 + ] LITERAL ;
T{ GB1 -> 3 }T
: GS1 STATE @ ; IMMEDIATE
T{ GS1 -> 0 }T
: GS2 GS1 LITERAL ;
T{ GS2 0<> -> TRUE }T
T{ :NONAME 99 ; EXECUTE -> 99 }T
: WEIRD CREATE DOES> 1 + DOES> 2 + ;
WEIRD W1
T{ ' W1 >BODY -> HERE }T
T{ W1 -> HERE 1 + }T
T{ W1 -> HERE 2 + }T
: GS3 S" abc" ;
T{ GS3 S" abc" S= -> TRUE }T
T{ GS3 NIP -> 3 }T
: GAB ABORT" no" ;
T{ 0 GAB -> }T
: lower 5 ;
T{ LOWER Lower -> 5 5 }T
CREATE ESCAPES 7 C, 8 C, 27 C, 12 C, 10 C, 13 C, 10 C, 10 C, 34 C, 13 C, 9 C, 11 C, 0 C, 34 C, 92 C, 127 C,
T{ S\" \a\b\e\f\l\m\n\q\r\t\v\z\"\\\x7F" ESCAPES 16 S= -> TRUE }T
: GSB S\" x\ty" ;
T{ GSB S" x	y" S= -> TRUE }T
T{ S" one" S" two" 2SWAP S" one" S= NIP NIP -> TRUE }T
RESUMEN
