#pragma once
// The embedding half of an ActiveX control, assembled from the kit's parts: the OLE
// object, in-place activation in a child window of the container, drawing, class
// information, persistence, the connection-point container and the property page, over
// the state they share (ControlCore). A control derives from Control<Self, Extra...>,
// where Extra are the entries of its own interfaces (its dispatch interface, scripting
// safety), and fills in the core's hooks; QueryInterface and the reference count come
// from the list (object.h). IUnknown is the control's IOleObject.
#include "class_info.h"
#include "connection_point_container.h"
#include "control_core.h"
#include "in_place_object.h"
#include "object.h"
#include "ole_object.h"
#include "persistence.h"
#include "property_pages.h"
#include "view_object.h"

namespace ax {

template <typename Self, typename... Extra>
class Control : public ControlCore,
                public Object<Self, OleObject<Self>, InPlaceObject<Self>, ViewObject<Self>, ClassInfo<Self>,
                              Persistence<Self>, ConnectionPointContainer<Self>, PropertyPages<Self>, Extra...> {
 public:
  explicit Control(const ControlTraits& traits) : ControlCore(traits) {
    AttachContainer(static_cast<IConnectionPointContainer*>(this));
  }

 protected:
  // The window goes before anything the parts hold, as the container expects of a
  // control that is let go while still in place.
  ~Control() override { DestroyInPlaceWindow(); }
};

}  // namespace ax
