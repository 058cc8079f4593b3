\ util.f: incluido por demo.f, incluye a su vez mate.f
: DOBLE 2 * ;
: TRIPLE 3 * ;
21 DOBLE .
INCLUDE mate.f
