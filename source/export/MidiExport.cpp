#include "export/MidiExport.h"
