/*
 * Slow path of a fault check, taken once armed is set.
 */
#include "faultpoints.h"

#include "faultregistry.h"

HRESULT FaultPoints::Consult(const char* operation) {
  return FaultRegistry::Instance().Check(operation);
}
