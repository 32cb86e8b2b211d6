#include "controls/gyro_checker.h"

namespace seeker {

const ComponentType& GyroChecker::StaticType() {
  static const ComponentType type = ComponentType::Builder<GyroChecker>("GyroChecker")
                                        .Private("setRequests", &GyroChecker::setRequests)
                                        .Private("disableRequests", &GyroChecker::disableRequests)
                                        .Operation("SetGyroChecker", &GyroChecker::SetGyroChecker)
                                        .Operation("DisableGyro", &GyroChecker::DisableGyro)
                                        .Build();
  return type;
}

void GyroChecker::OnCreate() { Instance.Set(this); }
void GyroChecker::SetGyroChecker() { ++setRequests; }
void GyroChecker::DisableGyro() { ++disableRequests; }

}  // namespace seeker
