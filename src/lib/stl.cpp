/*
 * Holds the refusal checks that exporters share, both reporting through stlException_c.
 */
#include "stl.h"

#include <cmath>
#include <limits>

stlExporter_c::~stlExporter_c() {}

void stlExporter_c::requireFiniteParameters() const {
  for (unsigned int i = 0; i < numParameters(); i++) {
    if (getParameterType(i) != PARAM_DOUBLE) continue;
    const double v = getParameter(i);
    // Written as a negated comparison so that NaN, which compares false, is refused as well.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
      throw stlException_c(std::string("The parameter \"") + getParameterName(i) + "\" must be a finite number");
  }
}

void stlExporter_c::refuseIf(bool refused, const char* text) {
  if (refused) throw stlException_c(text);
}
