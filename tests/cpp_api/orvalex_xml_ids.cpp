// The identifier values, compiled once into the suite as a client compiles them.
#include "OrvalexXml_i.c"
