/*
 * Fills the given ComponentTypes table with the engine's components, tying each type, field and
 * method to the string that data uses for it. A field is bound either to a member or to a setter,
 * some with a check function beside it, and structured values pair a setter with a JSON parser.
 * The strings are the contract with existing data: renaming a C++ member is harmless, while
 * changing a string breaks whatever uses the old one.
 */
#include "engine/internal/engine_types.h"

#include "engine/anim/animator.h"
#include "engine/anim/pose.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/render.h"
#include "engine/scene/types.h"

namespace engine {

void RegisterEngineTypes(ComponentTypes& types) {
  // Engine components that templates can name (colliders, animator, renderers, audio, ...).
  types.Register<Animator>("Animator").JsonField("controller", &Animator::SetController, &ParseAnimatorController);

  // The parser's result has to fit what SetStates takes, so the two change together.
  types.Register<Poses>("Poses")
      .Field("blend", &Poses::SetBlend, &Poses::CheckBlend)
      .JsonField("states", &Poses::SetStates, &ParsePoses);

  // Methods are found by these strings at run time. Scheduler's delayed calls look them up through
  // FindMethod, and there a name that isn't registered is logged as an error and the call
  // cancelled.
  types.Register<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::SetClipName)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("volume", &AudioSource::SetVolume)
      .Method("Play", &AudioSource::Play)
      .Method("Pause", &AudioSource::Pause)
      .Method("Stop", &AudioSource::Stop);

  types.Register<Rain2D>("Rain2D").Field("intensity", &Rain2D::SetIntensity);
  types.Register<PostVolume>("PostVolume")
      .JsonField("profile", &PostVolume::SetProfile, &ParseVolumeProfile)
      .Field("isGlobal", &PostVolume::isGlobal)
      .Field("weight", &PostVolume::SetWeight);
  types.Register<ShadeOutside>("ShadeOutside")
      .Field("points", &ShadeOutside::SetPointList, &ShadeOutside::CheckPointList)
      .Field("color", &ShadeOutside::color);
  // Registered by name alone: the type is known to the table, but no field or method is bound
  // here.
  types.Register<ScreenShake>("ScreenShake");
  types.Register<ScreenFlash>("ScreenFlash");

  // The shape is written as a name from kSpriteShapeNames, so that table and the enum must stay in
  // step.
  types.Register<SpriteRenderer>("SpriteRenderer")
      .EnumField("shape", &SpriteRenderer::shape, kSpriteShapeNames)
      .Field("image", &SpriteRenderer::image)
      .Field("color", &SpriteRenderer::color)
      .Field("size", &SpriteRenderer::size)
      .Field("order", &SpriteRenderer::order)
      .Field("textureOffset", &SpriteRenderer::SetTextureOffset)
      .Field("cornerRadius", &SpriteRenderer::cornerRadius)
      .Field("points", &SpriteRenderer::SetPointList, &SpriteRenderer::CheckPointList)
      .Field("lineWidth", &SpriteRenderer::lineWidth);
  types.Register<MeshRenderer>("MeshRenderer")
      .Field("color", &MeshRenderer::color)
      .Field("size", &MeshRenderer::size)
      .Field("order", &MeshRenderer::order)
      .JsonField("parts", &MeshRenderer::SetParts, &ParseShapeParts);

  types.Register<Camera>("Camera")
      .Field("orthographicSize", &Camera::SetOrthographicSize, &Camera::CheckOrthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor);

  // Size and offset go through setters, so the work those do also happens for values that arrive
  // through the table.
  types.Register<BoxCollider2D>("BoxCollider2D")
      .Field("size", &BoxCollider2D::SetSize)
      .Field<Vec2>("offset", &BoxCollider2D::SetOffset)
      .Field<bool>("isTrigger", &BoxCollider2D::isTrigger);
  // Passes KeepDefault for unknown body type names, whereas SpriteRenderer's shape leaves that
  // choice to EnumField's own default.
  types.Register<Rigidbody2D>("Rigidbody2D")
      .EnumField("bodyType", &Rigidbody2D::bodyType, kBodyTypeNames, UnknownName::KeepDefault);
}

}  // namespace engine
