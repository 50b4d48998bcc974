// The identifier values of the public header, compiled into the component.
#include "OrvalexXml_i.c"
