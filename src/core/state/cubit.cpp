#include "core/state/cubit.h"

CubitBase::~CubitBase() = default;

void CubitBase::close()
{
    m_closed = true;
}
