#include "faultpoints.h"

#include "faultregistry.h"

HRESULT FaultPoints::Check(const char* operation) {
  return FaultRegistry::Instance().Check(operation);
}
